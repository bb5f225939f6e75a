// Lua 5.1's pattern functions (string.find, match, gmatch and gsub) with the same results, whose
// matcher charges its steps to the sandbox's instruction budget and cannot exhaust the C stack.
#include "LuaPatterns.h"

#include "LuaSandbox.h"

#include <cctype>
#include <cstring>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}

namespace {

constexpr char kEscape = '%';
// A pattern given to find without any of these is searched as plain text. ')' is not among them,
// so find("a)", ")") gives 2, 2, while match with the same pattern raises an error.
constexpr char kSpecials[] = "^$*+?.([%-";
constexpr int kMaxCaptures = 32;
// Real capture lengths are zero or more, so the negative values can mark a capture still open and
// a "()" that records only a position.
constexpr ptrdiff_t kCaptureUnfinished = -1;
constexpr ptrdiff_t kCapturePosition = -2;
// Matcher steps charged to the budget at once.
constexpr int64_t kChargeEvery = 4096;
// Pattern items that nest in the matcher (captures and repeated items) allowed in one pattern.
constexpr int kPatternDepthLimit = 200;

// Everything here is plain data: the matcher leaves through Lua errors (a long jump).
struct MatchState {
    // The byte at sourceEnd is the NUL that Lua keeps after every string. The frontier test and
    // MatchBalance may read it, but no item consumes it.
    const char* sourceInit;
    const char* sourceEnd;
    lua_State* state;
    int level;  // captures open or closed so far
    int64_t steps;
    struct {
        const char* init;
        ptrdiff_t length;
    } capture[kMaxCaptures];
};

// The charge may raise a Lua error and not return, so a caller must hold nothing that needs
// releasing. Counting in batches leaves a plain increment as the cost of most steps.
void Step(MatchState* ms)
{
    if (++ms->steps >= kChargeEvery) {
        LuaSandbox::ChargeBudget(ms->state, ms->steps);
        ms->steps = 0;
    }
}

// Declared early because the matcher recurses both ways: Match calls the capture and repeat
// functions, and they call it for the rest of the pattern.
const char* Match(MatchState* ms, const char* s, const char* p);

// Takes the digit as a character: '1' becomes index 0, and '0' becomes -1 and is refused. A
// capture still open is refused too, as its length is not yet known.
int CheckCapture(MatchState* ms, int l)
{
    l -= '1';
    if (l < 0 || l >= ms->level || ms->capture[l].length == kCaptureUnfinished)
        return luaL_error(ms->state, "invalid capture index");
    return l;
}

// Searches from the newest capture down, so brackets close innermost first: in "(a(b))" the first
// ')' closes index 1 and the second index 0.
int CaptureToClose(MatchState* ms)
{
    for (int level = ms->level - 1; level >= 0; level--) {
        if (ms->capture[level].length == kCaptureUnfinished)
            return level;
    }
    return luaL_error(ms->state, "invalid pattern capture");
}

// Returns the place just past one single-character item, where a repeat suffix would stand: for
// "%a+" it points at the '+'.
const char* ClassEnd(MatchState* ms, const char* p)
{
    switch (*p++) {
    case kEscape:
        if (*p == '\0')
            luaL_error(ms->state, "malformed pattern (ends with '%%')");
        return p + 1;
    case '[':
        if (*p == '^')
            p++;
        do {  // the first character of a set is literal, even ']'
            if (*p == '\0')
                luaL_error(ms->state, "malformed pattern (missing ']')");
            // An escape takes the next character with it, so the ']' of "%]" does not close the
            // set.
            if (*(p++) == kEscape && *p != '\0')
                p++;
        } while (*p != ']');
        return p + 1;
    default:
        return p;
    }
}

// c must be in the unsigned char range, because the ctype functions are undefined for other
// negative values than EOF; callers cast for this reason.
bool MatchClass(int c, int cl)
{
    bool result;
    switch (std::tolower(cl)) {
    case 'a':
        result = std::isalpha(c);
        break;
    case 'c':
        result = std::iscntrl(c);
        break;
    case 'd':
        result = std::isdigit(c);
        break;
    case 'l':
        result = std::islower(c);
        break;
    case 'p':
        result = std::ispunct(c);
        break;
    case 's':
        result = std::isspace(c);
        break;
    case 'u':
        result = std::isupper(c);
        break;
    case 'w':
        result = std::isalnum(c);
        break;
    case 'x':
        result = std::isxdigit(c);
        break;
    case 'z':
        result = c == 0;
        break;
    default:
        // Returns before the negation below, so an escaped character that names no class stands
        // for itself, such as "%." for a dot.
        return cl == c;
    }
    // An upper-case letter is the complement of its class: for "%D" and '7', isdigit holds and the
    // answer is false.
    return std::isupper(cl) ? !result : result;
}

// A set from p ('[') to ec (its ']').
bool MatchBracketClass(int c, const char* p, const char* ec)
{
    // Holds the answer for a character that is in the set; a leading '^' turns it round, and the
    // end of the loop gives the opposite.
    bool found = true;
    if (*(p + 1) == '^') {
        found = false;
        p++;
    }
    while (++p < ec) {
        if (*p == kEscape) {
            // A class cannot start a range: in "[%a-z]" the '-' and the 'z' are then read as plain
            // members.
            p++;
            if (MatchClass(c, static_cast<unsigned char>(*p)))
                return found;
        } else if (*(p + 1) == '-' && p + 2 < ec) {
            // Moves to the upper end of the range, so the lower end is two back. A '-' right
            // before the closing ']' fails the test above and is literal, as in "[a-]".
            p += 2;
            if (static_cast<unsigned char>(*(p - 2)) <= c && c <= static_cast<unsigned char>(*p))
                return found;
        } else if (static_cast<unsigned char>(*p) == c) {
            return found;
        }
    }
    return !found;
}

// ep is the end that ClassEnd gave for p, so for a set ep - 1 is its closing ']'. The caller makes
// sure that c is a real source byte.
bool SingleMatch(int c, const char* p, const char* ep)
{
    switch (*p) {
    case '.':
        return true;
    case kEscape:
        return MatchClass(c, static_cast<unsigned char>(*(p + 1)));
    case '[':
        return MatchBracketClass(c, p, ep - 1);
    default:
        return static_cast<unsigned char>(*p) == c;
    }
}

// p points at the two delimiters after "%b". With "()" on "(a(b))c" the depth goes 1, 2, 1, 0 and
// the result points at 'c'.
const char* MatchBalance(MatchState* ms, const char* s, const char* p)
{
    if (*p == '\0' || *(p + 1) == '\0')
        luaL_error(ms->state, "unbalanced pattern");
    // At the end of the source this reads the terminating NUL, which cannot equal the opening
    // delimiter, checked above not to be NUL.
    if (*s != *p)
        return nullptr;
    const char open = *p;
    const char close = *(p + 1);
    int depth = 1;
    while (++s < ms->sourceEnd) {
        Step(ms);
        // The closing delimiter is tested first, so when both are the same character the next
        // occurrence ends the match instead of nesting.
        if (*s == close) {
            if (--depth == 0)
                return s + 1;
        } else if (*s == open) {
            depth++;
        }
    }
    return nullptr;
}

// Counts how often the item fits, then gives back one at a time until the rest of the pattern
// matches. For "a*ab" on "aaab" it counts 3, fails because no 'a' is left, and succeeds with 2.
const char* MaxExpand(MatchState* ms, const char* s, const char* p, const char* ep)
{
    ptrdiff_t i = 0;
    while (s + i < ms->sourceEnd && SingleMatch(static_cast<unsigned char>(*(s + i)), p, ep)) {
        Step(ms);
        i++;
    }
    // Tries the longest repetition first, then one fewer at a time.
    for (; i >= 0; i--) {
        Step(ms);
        if (const char* result = Match(ms, s + i, ep + 1))
            return result;
    }
    return nullptr;
}

// Tries the rest of the pattern first and takes one more character only when that fails, so the
// shortest repetition wins. Each failed try returns before the next, so the stack does not grow
// with the text.
const char* MinExpand(MatchState* ms, const char* s, const char* p, const char* ep)
{
    for (;;) {
        Step(ms);
        if (const char* result = Match(ms, s, ep + 1))
            return result;
        if (s < ms->sourceEnd && SingleMatch(static_cast<unsigned char>(*s), p, ep))
            s++;
        else
            return nullptr;
    }
}

const char* StartCapture(MatchState* ms, const char* s, const char* p, ptrdiff_t what)
{
    if (ms->level >= kMaxCaptures)
        luaL_error(ms->state, "too many captures");
    // The capture is recorded before the rest is matched, because a later ')' or back reference in
    // that rest looks it up.
    ms->capture[ms->level].init = s;
    ms->capture[ms->level].length = what;
    ms->level++;
    const char* result = Match(ms, s, p);
    if (result == nullptr)
        ms->level--;  // undoes the capture
    return result;
}

// Closes the capture and goes on with the pattern. On failure it is opened again, so that a
// different repetition inside the brackets can reach this ')' with another length.
const char* EndCapture(MatchState* ms, const char* s, const char* p)
{
    const int l = CaptureToClose(ms);
    ms->capture[l].length = s - ms->capture[l].init;
    const char* result = Match(ms, s, p);
    if (result == nullptr)
        ms->capture[l].length = kCaptureUnfinished;
    return result;
}

const char* MatchCapture(MatchState* ms, const char* s, int l)
{
    l = CheckCapture(ms, l);
    // A position capture's -2 becomes a huge unsigned value here, so the length test fails and
    // memcmp is not reached.
    const size_t length = static_cast<size_t>(ms->capture[l].length);
    if (static_cast<size_t>(ms->sourceEnd - s) >= length && std::memcmp(ms->capture[l].init, s, length) == 0)
        return s + length;
    return nullptr;
}

// The pattern ends at its first NUL, as in Lua 5.1.
const char* Match(MatchState* ms, const char* s, const char* p)
{
    // Items without a suffix go round this loop instead of calling Match again. Only brackets and
    // repeated items deepen the C stack, which is what PatternDepth counts; a new recursive case
    // here must be counted there too.
    for (;;) {
        Step(ms);
        switch (*p) {
        case '(':
            if (*(p + 1) == ')')
                return StartCapture(ms, s, p + 2, kCapturePosition);
            return StartCapture(ms, s, p + 1, kCaptureUnfinished);
        case ')':
            return EndCapture(ms, s, p + 1);
        case '\0':
            return s;
        case kEscape:
            if (*(p + 1) == 'b') {
                s = MatchBalance(ms, s, p + 2);
                if (s == nullptr)
                    return nullptr;
                // Skips '%', 'b' and the two delimiters, which MatchBalance has checked to be
                // present.
                p += 4;
                continue;
            }
            if (*(p + 1) == 'f') {
                p += 2;
                if (*p != '[')
                    luaL_error(ms->state, "missing '[' after '%%f' in pattern");
                const char* ep = ClassEnd(ms, p);
                // The start of the source counts as preceded by a NUL, so "%f[%w]" can match
                // before a word that opens the text.
                const int previous = s == ms->sourceInit ? '\0' : static_cast<unsigned char>(*(s - 1));
                // A frontier lies where the previous character is outside the set and the current
                // one inside. On " ab", "%f[%a]" holds at the 'a' only: before the 'b' the
                // previous character is already a letter.
                if (MatchBracketClass(previous, p, ep - 1) ||
                    !MatchBracketClass(static_cast<unsigned char>(*s), p, ep - 1))
                    return nullptr;
                // Only the pattern moves on; a frontier consumes no source.
                p = ep;
                continue;
            }
            if (std::isdigit(static_cast<unsigned char>(*(p + 1)))) {
                s = MatchCapture(ms, s, static_cast<unsigned char>(*(p + 1)));
                if (s == nullptr)
                    return nullptr;
                p += 2;
                continue;
            }
            break;
        case '$':
            // '$' is an anchor only as the last character of the pattern; elsewhere it goes on
            // below as an ordinary character.
            if (*(p + 1) == '\0')
                return s == ms->sourceEnd ? s : nullptr;
            break;
        default:
            break;
        }
        const char* ep = ClassEnd(ms, p);
        // At the end of the source this is false, yet '?', '*' and '-' can still succeed with no
        // repetition.
        const bool matched = s < ms->sourceEnd && SingleMatch(static_cast<unsigned char>(*s), p, ep);
        switch (*ep) {
        case '?':
            // Tries with the item first; if the rest then fails, the loop goes on as if the item
            // were absent.
            if (matched) {
                if (const char* result = Match(ms, s + 1, ep + 1))
                    return result;
            }
            p = ep + 1;
            continue;
        case '*':
            return MaxExpand(ms, s, p, ep);
        case '+':
            // The first repetition is already matched, so what remains is the same as '*' from the
            // next character.
            return matched ? MaxExpand(ms, s + 1, p, ep) : nullptr;
        case '-':
            return MinExpand(ms, s, p, ep);
        default:
            if (!matched)
                return nullptr;
            s++;
            p = ep;
        }
    }
}

// i counts from 0. With no captures in the pattern, index 0 stands for the whole match from s to
// e, which is why "%1" works in a replacement without brackets.
void PushOneCapture(MatchState* ms, int i, const char* s, const char* e)
{
    if (i >= ms->level) {
        if (i == 0)
            lua_pushlstring(ms->state, s, static_cast<size_t>(e - s));  // the whole match
        else
            luaL_error(ms->state, "invalid capture index");
        return;
    }
    const ptrdiff_t length = ms->capture[i].length;
    // A pattern such as "(a" matches to its end with the capture still open, and the error comes
    // only here.
    if (length == kCaptureUnfinished)
        luaL_error(ms->state, "unfinished capture");
    if (length == kCapturePosition)
        lua_pushinteger(ms->state, ms->capture[i].init - ms->sourceInit + 1);
    else
        lua_pushlstring(ms->state, ms->capture[i].init, static_cast<size_t>(length));
}

// A null s means that the caller wants explicit captures only: find passes it because it has
// already pushed the positions.
int PushCaptures(MatchState* ms, const char* s, const char* e)
{
    const int count = (ms->level == 0 && s != nullptr) ? 1 : ms->level;
    // The captures may exceed the 20 free stack slots that Lua guarantees a C function, so the
    // room is asked for first.
    luaL_checkstack(ms->state, count, "too many captures");
    for (int i = 0; i < count; i++)
        PushOneCapture(ms, i, s, e);
    return count;
}

// The class that closes a set at p ('[' already passed), or the pattern's end.
size_t SkipSet(const char* pattern, size_t length, size_t p)
{
    if (p < length && pattern[p] == '^')
        ++p;
    // The first character of a set is literal, even ']'.
    do {
        // An unclosed set raises nothing here; the matcher reports it with its own message if it
        // gets that far.
        if (p >= length)
            return length;
        if (pattern[p] == '%' && p + 1 < length)
            ++p;
        ++p;
    } while (p < length && pattern[p] != ']');
    return p < length ? p + 1 : length;
}

// How deep the matcher may nest for the pattern: one level for each capture bracket and each
// item followed by '?', '*', '+' or '-'; counts up, never down, where the pattern is unusual.
int PatternDepth(const char* pattern, size_t length)
{
    // For "^(%a+)=(.-)$" the count is 6: four brackets and the two repeated items. The leading '^'
    // is skipped because the callers that treat it as an anchor never pass it to Match.
    int depth = 0;
    size_t p = (length > 0 && pattern[0] == '^') ? 1 : 0;
    // Goes through the whole length, past a NUL where the matcher would stop, so the count may be
    // higher than the real nesting.
    while (p < length) {
        const char c = pattern[p];
        // A closing bracket counts as well, since EndCapture also calls Match for the rest of the
        // pattern.
        if (c == '(' || c == ')') {
            ++depth;
            ++p;
            continue;
        }
        size_t end;
        if (c == '%' && p + 1 < length) {
            const char next = pattern[p + 1];
            if (next == 'b') {
                // May step past the end when the delimiters are missing, which simply ends the
                // loop.
                p += 4;
                continue;
            }
            if (next == 'f') {
                p += 2;
                if (p < length && pattern[p] == '[')
                    p = SkipSet(pattern, length, p + 1);
                continue;
            }
            end = p + 2;
        } else if (c == '[') {
            end = SkipSet(pattern, length, p + 1);
        } else {
            end = p + 1;
        }
        // strchr also finds the NUL that ends its own string, so a NUL byte in the pattern counts
        // as a suffix and raises the depth.
        if (end < length && std::strchr("?*+-", pattern[end]) != nullptr) {
            ++depth;
            ++end;
        }
        p = end;
    }
    return depth;
}

// Refuses a pattern that would nest deeper in the matcher than the C stack allows.
void CheckPatternDepth(lua_State* state, const char* pattern, size_t length)
{
    if (PatternDepth(pattern, length) > kPatternDepthLimit)
        luaL_error(state, "pattern too complex");
}

void StartMatch(MatchState* ms, lua_State* state, const char* source, size_t length)
{
    ms->sourceInit = source;
    ms->sourceEnd = source + length;
    ms->state = state;
    ms->level = 0;
    ms->steps = 0;
}

// Charges what the matcher did since the last charge.
void Settle(MatchState* ms)
{
    // Step leaves up to 4095 steps uncharged; without this, many short matches would cost the
    // script nothing beyond their call.
    LuaSandbox::ChargeBudget(ms->state, ms->steps);
    ms->steps = 0;
}

// A start position as Lua 5.1 reads it: negative counts from the end.
ptrdiff_t RelativePosition(ptrdiff_t position, size_t length)
{
    // With length 5, -3 becomes 3, while -9 becomes -3 and then 0, which the caller takes as the
    // start.
    if (position < 0)
        position += static_cast<ptrdiff_t>(length) + 1;
    return position >= 0 ? position : 0;
}

// The same search as memmem, for plain finds.
const char* FindPlain(const char* s, size_t sl, const char* p, size_t pl)
{
    if (pl == 0)
        return s;
    if (pl > sl)
        return nullptr;
    return static_cast<const char*>(memmem(s, sl, p, pl));
}

int FindOrMatch(lua_State* state, bool find)
{
    size_t sl = 0;
    size_t pl = 0;
    const char* s = luaL_checklstring(state, 1, &sl);
    const char* p = luaL_checklstring(state, 2, &pl);
    // Must come before any matching, as it is what bounds the recursion of Match.
    CheckPatternDepth(state, p, pl);
    // Turns the one-based position into an offset clipped to the text. A start past the end
    // becomes the end, so find("abc", "", 10) gives 4, 3.
    ptrdiff_t init = RelativePosition(luaL_optinteger(state, 3, 1), sl) - 1;
    if (init < 0)
        init = 0;
    else if (static_cast<size_t>(init) > sl)
        init = static_cast<ptrdiff_t>(sl);
    // strpbrk stops at the first NUL, but the plain search compares all pl bytes, including those
    // after it.
    if (find && (lua_toboolean(state, 4) || std::strpbrk(p, kSpecials) == nullptr)) {
        // The plain search takes no matcher steps, so it is charged beforehand, one step for every
        // 64 bytes left to search: 6400 bytes cost 100.
        LuaSandbox::ChargeBudget(state, static_cast<int64_t>((sl - static_cast<size_t>(init)) / 64));
        const char* found = FindPlain(s + init, sl - static_cast<size_t>(init), p, pl);
        if (found != nullptr) {
            lua_pushinteger(state, found - s + 1);
            // Lua's end position is one-based and inclusive, which equals the exclusive offset:
            // "ll" in "hello" is found at offset 2 and gives 3, 4.
            lua_pushinteger(state, found - s + static_cast<ptrdiff_t>(pl));
            return 2;
        }
    } else {
        MatchState ms;
        const bool anchor = *p == '^';
        if (anchor)
            p++;
        const char* s1 = s + init;
        StartMatch(&ms, state, s, sl);
        do {
            ms.level = 0;
            if (const char* end = Match(&ms, s1, p)) {
                Settle(&ms);
                if (find) {
                    lua_pushinteger(state, s1 - s + 1);
                    lua_pushinteger(state, end - s);
                    return PushCaptures(&ms, nullptr, nullptr) + 2;
                }
                return PushCaptures(&ms, s1, end);
            }
        } while (s1++ < ms.sourceEnd && !anchor);
        Settle(&ms);
    }
    lua_pushnil(state);
    return 1;
}

int Find(lua_State* state)
{
    return FindOrMatch(state, true);
}

int MatchFunction(lua_State* state)
{
    return FindOrMatch(state, false);
}

// Upvalues 1 and 2 hold the source and the pattern, which keeps both strings alive between calls;
// upvalue 3 is the offset where the next search starts.
int GmatchNext(lua_State* state)
{
    size_t ls = 0;
    const char* s = lua_tolstring(state, lua_upvalueindex(1), &ls);
    const char* p = lua_tostring(state, lua_upvalueindex(2));
    MatchState ms;
    StartMatch(&ms, state, s, ls);
    // A leading '^' is not stripped here, so in gmatch it matches a literal '^'. After an empty
    // match at the end the stored offset is past sourceEnd, and the loop does not run.
    for (const char* source = s + lua_tointeger(state, lua_upvalueindex(3)); source <= ms.sourceEnd; source++) {
        ms.level = 0;
        if (const char* end = Match(&ms, source, p)) {
            Settle(&ms);
            lua_Integer next = end - s;
            if (end == source)
                next++;  // an empty match moves on by one
            lua_pushinteger(state, next);
            lua_replace(state, lua_upvalueindex(3));
            return PushCaptures(&ms, source, end);
        }
    }
    Settle(&ms);
    // No results read as nil in a generic for, which ends the loop.
    return 0;
}

int Gmatch(lua_State* state)
{
    size_t length = 0;
    // Also turns a number argument into a string in place, so that the closure stores a string.
    luaL_checkstring(state, 1);
    const char* pattern = luaL_checklstring(state, 2, &length);
    CheckPatternDepth(state, pattern, length);
    // Drops extra arguments and leaves the source and the pattern as the first two of the
    // closure's three upvalues.
    lua_settop(state, 2);
    lua_pushinteger(state, 0);
    lua_pushcclosure(state, GmatchNext, 3);
    return 1;
}

// Expands the replacement text: with two captures 'a' and 'b', "%2=%1" adds "b=a". "%0" is the
// whole match, and '%' before a non-digit adds that character, so "%%" gives '%'.
void AddReplacementString(MatchState* ms, luaL_Buffer* b, const char* s, const char* e)
{
    size_t l = 0;
    const char* text = lua_tolstring(ms->state, 3, &l);
    for (size_t i = 0; i < l; i++) {
        if (text[i] != kEscape) {
            luaL_addchar(b, text[i]);
            continue;
        }
        i++;  // a '%' at the very end takes the string's terminating NUL, as in Lua 5.1
        if (!std::isdigit(static_cast<unsigned char>(text[i]))) {
            luaL_addchar(b, text[i]);
        } else if (text[i] == '0') {
            luaL_addlstring(b, s, static_cast<size_t>(e - s));
        } else {
            PushOneCapture(ms, text[i] - '1', s, e);
            luaL_addvalue(b);
        }
    }
}

void AddReplacement(MatchState* ms, luaL_Buffer* b, const char* s, const char* e)
{
    lua_State* state = ms->state;
    switch (lua_type(state, 3)) {
    case LUA_TNUMBER:
    case LUA_TSTRING:
        AddReplacementString(ms, b, s, e);
        return;
    case LUA_TFUNCTION: {
        lua_pushvalue(state, 3);
        const int count = PushCaptures(ms, s, e);
        lua_call(state, count, 1);
        break;
    }
    case LUA_TTABLE:
        // The key is the first capture, or the whole match if there is none; lua_gettable also
        // honours an __index metamethod.
        PushOneCapture(ms, 0, s, e);
        lua_gettable(state, 3);
        break;
    }
    if (!lua_toboolean(state, -1)) {  // nil or false keeps the original text
        lua_pop(state, 1);
        lua_pushlstring(state, s, static_cast<size_t>(e - s));
    } else if (!lua_isstring(state, -1)) {
        luaL_error(state, "invalid replacement value (a %s)", luaL_typename(state, -1));
    }
    // Takes the one value left on top of the stack; each case that gets here must leave exactly
    // one, as the buffer keeps its own pieces below it.
    luaL_addvalue(b);
}

int Gsub(lua_State* state)
{
    size_t sourceLength = 0;
    const char* source = luaL_checklstring(state, 1, &sourceLength);
    size_t patternLength = 0;
    const char* p = luaL_checklstring(state, 2, &patternLength);
    CheckPatternDepth(state, p, patternLength);
    const int replacementType = lua_type(state, 3);
    // The default limit is the most matches possible: an empty pattern matches before each
    // character and once at the end, so "abc" allows 4.
    const lua_Integer maxCount = luaL_optinteger(state, 4, static_cast<lua_Integer>(sourceLength) + 1);
    luaL_argcheck(state,
                  replacementType == LUA_TNUMBER || replacementType == LUA_TSTRING ||
                      replacementType == LUA_TFUNCTION || replacementType == LUA_TTABLE,
                  3, "string/function/table expected");
    const bool anchor = *p == '^';
    if (anchor)
        p++;
    luaL_Buffer b;
    luaL_buffinit(state, &b);
    MatchState ms;
    StartMatch(&ms, state, source, sourceLength);
    lua_Integer count = 0;
    while (count < maxCount) {
        // A successful match leaves its captures in place, so the next try must start again from
        // none.
        ms.level = 0;
        const char* end = Match(&ms, source, p);
        if (end != nullptr) {
            count++;
            Settle(&ms);  // a replacement function runs under the same budget
            AddReplacement(&ms, &b, source, end);
        }
        // After an empty match or a failure one character is copied as it stands, so the loop
        // moves on; at the end of the source it stops.
        if (end != nullptr && end > source)
            source = end;
        else if (source < ms.sourceEnd)
            luaL_addchar(&b, *source++);
        else
            break;
        if (anchor)
            break;
    }
    Settle(&ms);
    // Adds the text not yet looked at when the count limit or the anchor ended the loop early.
    luaL_addlstring(&b, source, static_cast<size_t>(ms.sourceEnd - source));
    luaL_pushresult(&b);
    lua_pushinteger(state, count);
    return 2;
}

}  // namespace

void InstallPatternFunctions(lua_State* state)
{
    static const struct {
        const char* name;
        lua_CFunction function;
    } kFunctions[] = {{"find", Find}, {"match", MatchFunction}, {"gmatch", Gmatch}, {"gsub", Gsub}};
    // Changes the existing library table in place. Method calls such as s:find(p) get the new
    // functions too, because the string metatable's __index is this same table.
    lua_getfield(state, LUA_GLOBALSINDEX, LUA_STRLIBNAME);
    for (const auto& entry : kFunctions) {
        lua_pushcfunction(state, entry.function);
        lua_setfield(state, -2, entry.name);
    }
    lua_pop(state, 1);
}
