// One echo to a host with the system's ping program, and the round-trip time read from its output;
// or the same echo sent from this process, where the system lets it send one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Pings host once and waits at most 10 seconds for the program. 1 when the output was understood
// (a reply with its time, or a timed-out echo), 0 otherwise, also for a host text that is not a
// plain host name or dotted IPv4 address (letters, digits, "." and "-", not starting with "-",
// at most 65 characters). *average gets the average round trip in milliseconds, -1 when there is
// none; ipOut (ipSize bytes) gets the host's IPv4 address as dotted text when it resolves.
// Blocks the calling thread; keeps no state; safe from any thread.
int32_t PingHost(const char* host, int32_t* average, char* ipOut, size_t ipSize);

// Reads the output of a ping program (Linux, or the English or Chinese forms of the other
// system); the same results as PingHost.
int32_t ParsePingOutput(const char* output, int32_t* average);

// True when host may be handed to the ping program.
bool IsPlainHost(const char* host);

// Runs "ping -c 1 -W 4 -- host" (found on PATH, no shell, LC_ALL=C) with standard output and
// standard error read into *output (at most 1024 bytes kept). False when the program could not be
// started or did not end within timeLimitMs, in which case it and its children are killed.
bool RunPingProgram(const char* host, uint32_t timeLimitMs, std::string* output);

// EchoHost's result when this process may not send an echo itself.
constexpr int32_t kEchoUnavailable = -1;

// One ICMP echo request to host (a plain host as IsPlainHost says) sent from this process, with no
// program started: on an ICMP datagram socket where the system lets this user have one
// (net.ipv4.ping_group_range), else on a raw ICMP socket where the process has the right. Waits
// at most waitMs for the reply. 1 with *average the round trip in milliseconds when the reply
// came, 1 with -1 when it did not (a timed-out echo, as the ping program reports one); 0 when the
// host is not plain or cannot be resolved, or the echo cannot be sent; kEchoUnavailable when
// neither socket can be had here. Blocks the calling thread; safe from any thread.
int32_t EchoHost(const char* host, uint32_t waitMs, int32_t* average);

// The round trip to host as the signal picture measures it: EchoHost with the ping program's wait
// for a reply, and where no echo can be sent from this process, PingHost. The results of PingHost.
// Tests hand in another echo.
using EchoFunction = int32_t (*)(const char* host, uint32_t waitMs, int32_t* average);
int32_t MeasureRoundTrip(const char* host, int32_t* average, EchoFunction echo = &EchoHost);
