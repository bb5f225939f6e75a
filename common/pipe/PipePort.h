// The process-wide pipe port: one worker thread that runs every pipe channel's I/O.
#pragma once

#include <asio/io_context.hpp>
#include <functional>

// PipePortStart and PipePortShutdown are called on the owner's UI thread; the others are safe
// from any thread. The worker runs every completion of every channel and the channels' sink
// call-backs; nothing else runs on it.

// Starts the port and its worker. False when a port already runs in this process or the
// worker cannot start. The name only labels the worker in the log.
bool PipePortStart(const char* portName);

// Stops the worker, waits until it has ended and forgets the port. False when none runs.
// I/O still outstanding is dropped; channels left open stay valid objects.
bool PipePortShutdown();

// The worker thread's body: serves completions until the port is shut down.
void PipePortWorker();

// For the channels: the context their sockets belong to (it outlives every channel), whether
// the worker runs, whether the caller is the worker, and a synchronous run on the worker
// (inline when the caller is the worker or no worker runs).
asio::io_context& PipePortContext();
bool IsPipePortRunning();
bool IsPipePortWorker();
void RunOnPipePort(const std::function<void()>& work);
