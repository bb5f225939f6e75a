// The game client's command line: the fields the lobby writes as "%d'%d'%s'%s".
#include "ShellArgs.h"

#include <cstdlib>
#include <vector>

#include "GameHelpers.h"
#include "foundation/util/PathUtil.h"

// Cuts the line into fields, reads them by position with the game name last, and returns plain
// defaults unless the field count and the name both pass.
ShellArgs ParseShellArgs(const std::string& line)
{
    std::vector<std::string> fields;
    const int count = SplitByChar(line.empty() ? ShellArgs::kDefault : line, '\'', &fields);
    ShellArgs args;
    if (count < 11 || count > 13 || !IsPlainName(fields.back()))
        return args;
    int32_t* numbers[] = {&args.matchid,      &args.lobbyport,  &args.playmode,   &args.advertlayout,
                          &args.playerlayout, &args.proplayout, &args.chatlayout, &args.chatinputflag};
    for (int i = 0; i < 8; ++i)
        *numbers[i] = std::atoi(fields[i].c_str());
    args.chatbuttons = fields[8] + "," + fields[9];
    // With 11 fields, index 10 is the game name itself, so the interval keeps its default of 8;
    // index 11 is a number only in a line of 13.
    if (count >= 12)
        args.chatinterval = std::atoi(fields[10].c_str());
    if (count == 13)
        args.moduleparam = std::atoi(fields[11].c_str());
    args.gamename = fields.back();
    args.stored = true;
    return args;
}
