// One sample of every record family, with its writer and reader, for the table-driven tests.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct RecordCase {
    std::string name;
    // The body the writer makes of the sample.
    std::function<std::vector<uint8_t>()> encode;
    // Reads a body and writes the record again; left receives the bytes the reader did not take.
    std::function<std::vector<uint8_t>(const std::vector<uint8_t>& body, size_t* left)> reencode;
};

const std::vector<RecordCase>& AllRecordCases();
