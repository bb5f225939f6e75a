// A fake child game program: speaks the packet link on the descriptor of "/Transmittal:<fd>".
// PROCESS_CHILD_MODE chooses what it does:
//   echo    says ready, answers every packet with main id 10 (immediate) and 11 (asynchronous)
//           carrying the same sub id and data; main id 9 makes it say closing and exit with 7
//   silent  never says anything and runs until killed
//   deaf    says ready once, then ignores everything and runs until killed
//   twice   says ready twice, then behaves as echo
//   game    says ready, and answers a room's information (main 3, sub 20009) with data for the game
//           server (main 1, sub 1): a head naming message 18002, then the information's last 20 bytes
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace {

int g_fd = -1;

void Send(uint32_t kind, uint16_t mainId, uint16_t subId, const uint8_t* data, size_t size)
{
    std::vector<uint8_t> datagram(4 + 8 + size);
    std::memcpy(datagram.data(), &kind, 4);
    uint16_t header[4] = {1, static_cast<uint16_t>(8 + size), mainId, subId};
    std::memcpy(datagram.data() + 4, header, 8);
    if (size)
        std::memcpy(datagram.data() + 12, data, size);
    send(g_fd, datagram.data(), datagram.size(), MSG_NOSIGNAL);
}

void SayReady()
{
    Send(0x201, 2, 1, nullptr, 0);
}

[[noreturn]] void RunUntilKilled()
{
    for (;;)
        pause();
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2 || std::strncmp(argv[1], "/Transmittal:", 13) != 0)
        return 2;
    g_fd = std::atoi(argv[1] + 13);
    const char* env = std::getenv("PROCESS_CHILD_MODE");
    std::string mode = env ? env : "echo";
    if (mode == "silent")
        RunUntilKilled();
    SayReady();
    if (mode == "deaf")
        RunUntilKilled();
    if (mode == "twice")
        SayReady();

    std::vector<uint8_t> buffer(70000);
    for (;;) {
        ssize_t got = recv(g_fd, buffer.data(), buffer.size(), 0);
        if (got <= 0)
            return 0;  // the lobby closed the link
        if (got < 12)
            continue;
        uint16_t header[4];
        std::memcpy(header, buffer.data() + 4, 8);
        uint16_t mainId = header[2], subId = header[3];
        const uint8_t* data = buffer.data() + 12;
        size_t size = static_cast<size_t>(got) - 12;
        if (mainId == 9) {
            Send(0x201, 2, 2, nullptr, 0);
            return 7;
        }
        if (mode == "game") {
            if (mainId == 3 && subId == 20009 && size >= 20) {
                uint8_t relay[24] = {0, 0, 18002 & 0xFF, 18002 >> 8};
                std::memcpy(relay + 4, data + size - 20, 20);
                Send(0x201, 1, 1, relay, sizeof relay);
            }
            continue;
        }
        Send(0x101, 10, subId, data, size);
        Send(0x201, 11, subId, data, size);
    }
}
