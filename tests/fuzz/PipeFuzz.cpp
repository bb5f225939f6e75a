// Pipe messages: the 16-byte header and body as they arrive, and every record reader.
#include "common/pipe/LobbyUpdaterMessage.h"
#include "common/pipe/PipeMessage.h"

#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The link hands over a message only once its whole announced body is there.
    if (size >= PIPE_HEADER_SIZE && size - PIPE_HEADER_SIZE <= PIPE_MAX_BODY) {
        std::vector<uint8_t> whole(data, data + size);
        const uint32_t length = static_cast<uint32_t>(size - PIPE_HEADER_SIZE);
        std::memcpy(whole.data(), &length, 4);
        CPipeMessage message = CPipeMessage::View(whole.data());
        message.Header();
        uint32_t value;
        while (message.ReadUInt32(&value)) {}
    }
    LobbyUpdaterHead head;
    ReadLobbyUpdaterHead(data, size, &head);
    AddUpdateServerMessage add;
    ReadAddUpdateServer(data, size, &add);
    StartTaskMessage start;
    ReadStartTask(data, size, &start);
    TaskStatusMessage status;
    ReadTaskStatus(data, size, &status);
    UpdateAfterExitMessage after;
    ReadUpdateAfterExit(data, size, &after);
    LobbyUpdateResultMessage result;
    ReadLobbyUpdateResult(data, size, &result);
    SetWindowPosMessage position;
    ReadSetWindowPos(data, size, &position);
    UpdaterReportMessage report;
    ReadUpdaterReport(data, size, &report);
    int32_t single;
    for (uint32_t id = MSG_ADD_UPDATE_SERVER; id <= MSG_LOBBY_SIGNAL; ++id)
        ReadValueMessage(data, size, id, &single);
    return 0;
}
