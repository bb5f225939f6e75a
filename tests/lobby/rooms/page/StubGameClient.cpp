// A stand-in for game/Parvio: appends what it was started with to "started.txt" in its own folder.
// One block a start: "args" and each argument on a line of its own, "fds" and every descriptor it
// was started with (read from /proc/self/fd before it opens anything), "cwd" and its working folder.
#include <dirent.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <fstream>
#include <string>

int main(int argc, char** argv)
{
    std::string block = "args\n";
    for (int i = 1; i < argc; ++i)
        block += std::string(argv[i]) + "\n";
    block += "fds\n";
    if (DIR* fds = opendir("/proc/self/fd")) {
        const int listing = dirfd(fds);
        while (dirent* entry = readdir(fds))
            if (entry->d_name[0] != '.' && std::atoi(entry->d_name) != listing)
                block += std::string(entry->d_name) + "\n";
        closedir(fds);
    }
    char cwd[PATH_MAX] = "";
    block += "cwd\n" + std::string(getcwd(cwd, sizeof cwd) ? cwd : "") + "\nend\n";
    const std::string self = argv[0];
    std::ofstream(self.substr(0, self.rfind('/') + 1) + "started.txt", std::ios::app) << block;
    return 0;
}
