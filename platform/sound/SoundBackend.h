// The audio device under the sound engine: streams made from files, played, ended and freed.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

// Implementations: CSoundSdl (the programs), CSoundNull (no device), CSoundFake (tests).
// Create, Play and Free are called with the engine's lock held, on the UI thread; the end sink
// is called on the backend's own thread (or inside Free) and must not call the backend.
class ISoundBackend {
public:
    // Called with a stream that reached its end (or was halted): the handle only.
    using EndSink = std::function<void(uint32_t stream)>;

    virtual ~ISoundBackend() = default;
    // Opens the device; false (see LastError) when there is none.
    virtual bool Start() = 0;
    // Stops and frees every stream and closes the device.
    virtual void Shutdown() = 0;
    // A stream of the whole file (a file-system path); 0 when it cannot be made. Handles are
    // never reused.
    virtual uint32_t Create(const std::string& path) = 0;
    // Starts the stream from its beginning; its end is reported to the sink.
    virtual bool Play(uint32_t stream) = 0;
    // Stops and frees the stream; false when it is not (any more) a stream.
    virtual bool Free(uint32_t stream) = 0;
    // The code of the last failure.
    virtual int LastError() = 0;
    virtual void SetEndSink(EndSink sink) = 0;
};
