// The game client's link to a test hall in place of the lobby: keys, pool, sink, client, log.
#pragma once

#include <gtest/gtest.h>
#include <openssl/rand.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "foundation/base/Log.h"
#include "foundation/config/DeploymentSettings.h"
#include "foundation/indir/IndirPool.h"
#include "foundation/stream/BinaryStream.h"
#include "tools/testkit/EventDeadline.h"
#include "tools/testkit/LogLines.h"
#include "tools/hallsim/HallSim.h"

constexpr int kWaitMs = kEventDeadlineMs;

// Fresh deployment keys shared by the code under test and the hall.
inline hallsim::SimKeys InstallTestKeys()
{
    hallsim::SimKeys keys;
    RAND_bytes(keys.key, sizeof keys.key);
    RAND_bytes(keys.iv, sizeof keys.iv);
    DeploymentSettings settings{};
    std::memcpy(settings.key, keys.key, sizeof settings.key);
    std::memcpy(settings.iv, keys.iv, sizeof settings.iv);
    settings.digestSuffix = "@abcdefghij";
    SetDeploymentSettings(&settings);
    return keys;
}

// The deploy.ini text of the keys, for game client processes.
inline std::string DeployIniText(const hallsim::SimKeys& keys)
{
    auto hex = [](const uint8_t* bytes, size_t length) {
        std::string text;
        char pair[3];
        for (size_t i = 0; i < length; ++i) {
            std::snprintf(pair, sizeof pair, "%02x", bytes[i]);
            text += pair;
        }
        return text;
    };
    return "[cipher]\nkey=" + hex(keys.key, sizeof keys.key) + "\niv=" + hex(keys.iv, sizeof keys.iv) +
        "\n[login]\ndigestsuffix=@abcdefghij\n";
}

// A message body written with a production writer.
template <typename Record>
std::vector<uint8_t> Body(CBinaryStream& (*write)(CBinaryStream&, const Record&), const Record& record)
{
    std::vector<uint8_t> buffer(4084);
    CBinaryStream stream(false);
    stream.Attach(buffer.data(), buffer.size(), CBinaryStream::MODE_WRITE);
    write(stream, record);
    buffer.resize(stream.Written());
    return buffer;
}
