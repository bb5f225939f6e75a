// The field rules of the account dialogs and the order in which each form applies them.
#include "ServiceRules.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "foundation/util/RoomPlayer.h"
#include "foundation/util/TextConv.h"
#include "lobby/startup/LobbyGlobals.h"

// Decides whether what the user typed into an account form may be sent. Small predicates test one
// property of a GBK text each, and the form checks chain them, returning at the first failure with
// the message and the control to focus; an empty FieldFailure means passed. The order within a
// form matters, because it settles which message is shown and lets later tests rely on earlier
// ones. Apart from the bound sensitive-word check, the results depend on the arguments and the
// constant tables alone.
const char* const kSecurityQuestions[kQuestionCount] = {
    "您父亲的名字？",     "您母亲的名字？",     "您身份证后6位数字是？", "您的学号/工号是？",
    "您最喜爱的歌曲是？", "您最喜爱的电影是？", "您最喜爱的书是？",
};

namespace {

constexpr char kAccountForbidden[] = "'\" :~!#$%^&*()<>?{}|";
// The account set with @ . and _ added: an account name may look like an e-mail address, a
// nickname may not.
constexpr char kNicknameForbidden[] = "'\" :~!#$%^&*()<>?{}|@._";
// The refusal text in CheckSignature spells this figure out, so the two have to change together.
constexpr int32_t kSignatureBeans = 150000;

bool LengthWithin(const std::string& text, size_t least, size_t most)
{
    return text.size() >= least && text.size() <= most;
}

bool IsLeadByte(unsigned char byte)
{
    // The range of GBK lead bytes; plain ASCII lies below it.
    return byte >= 0x81 && byte <= 0xFE;
}

// The decimal number the text's leading digits make (0 without any).
int LeadingNumber(const std::string& text, size_t offset, size_t count)
{
    return std::atoi(text.substr(offset, count).c_str());
}

bool IsDate(int month, int day)
{
    return month >= 1 && month <= 12 && day >= 1 && day <= 31;
}

// ISO 7064 MOD 11-2 over the first seventeen characters; an "x" among them counts as 0.
char CheckCharacter(const std::string& number)
{
    // Weight i is 2 to the power 17 - i, modulo 11: the first is 131072 % 11 = 7, the last 2.
    static const int kWeights[17] = {7, 9, 10, 5, 8, 4, 2, 1, 6, 3, 7, 9, 10, 5, 8, 4, 2};
    static const char kCheck[] = "10X98765432";
    int sum = 0;
    for (int i = 0; i < 17; ++i)
        if (number[i] >= '0' && number[i] <= '9')
            sum += (number[i] - '0') * kWeights[i];
    // The remainder is the index into kCheck: a sum of 167 leaves 2 and gives 'X', a sum divisible
    // by 11 gives '1'.
    return kCheck[sum % 11];
}

// Expects 15 or 18 characters, which CheckIdCardNumber has made sure of; the fixed offsets and
// number[17] rely on it.
bool IsValidIdNumber(const std::string& number)
{
    // The 15-digit form has a two-digit year and no check character, so only month (offset 8) and
    // day (offset 10) are tested.
    if (number.size() == 15)
        return IsDate(LeadingNumber(number, 8, 2), LeadingNumber(number, 10, 2));
    const int year = LeadingNumber(number, 6, 4);
    if (year < 1900 || year > 2100 || !IsDate(LeadingNumber(number, 10, 2), LeadingNumber(number, 12, 2)))
        return false;
    // A lower-case x is accepted as the check character; CheckCharacter yields the capital only.
    const char last = number[17] == 'x' ? 'X' : number[17];
    return last == CheckCharacter(number);
}

}  // namespace

const char* QuestionText(int32_t number)
{
    return number >= 1 && number <= kQuestionCount ? kSecurityQuestions[number - 1] : "";
}

// Walks the text once for each character of the set. The skip is needed because a GBK trail byte
// can equal an ASCII character: in the pair 0x81 0x7C the second byte is the code of '|', yet no
// '|' was typed.
bool HasCharacterOf(const std::string& text, const char* set)
{
    for (const char* wanted = set; *wanted; ++wanted)
        for (size_t i = 0; i < text.size(); ++i) {
            // A lead byte at the very end has no trail byte to skip and is compared like a single
            // byte.
            if (IsLeadByte(static_cast<unsigned char>(text[i])) && i + 1 < text.size()) {
                ++i;
                continue;
            }
            if (text[i] == *wanted)
                return true;
        }
    return false;
}

bool IsAccountNameLength(const std::string& name)
{
    return LengthWithin(name, 4, 16);
}

bool HasAccountNameCharacters(const std::string& name)
{
    return !HasCharacterOf(name, kAccountForbidden);
}

bool IsNicknameLength(const std::string& name)
{
    return LengthWithin(name, 4, 16);
}

bool HasNicknameCharacters(const std::string& name)
{
    return !HasCharacterOf(name, kNicknameForbidden);
}

bool HasSensitiveWord(const std::string& text)
{
    const SensitiveWordCheck check = GetSensitiveWordCheck();
    if (!check)
        return false;
    // Null and an empty string both count as nothing found.
    const char* found = check(text.c_str());
    return found && *found;
}

bool IsPasswordLength(const std::string& password)
{
    return LengthWithin(password, 6, 16);
}

bool IsShortDigitsOnly(const std::string& password)
{
    // "12345678" is caught, "123456789" and "1234567a" are not.
    return password.size() < 9 && password.find_first_not_of("0123456789") == std::string::npos;
}

bool IsLegalName(const std::string& name)
{
    // Four bytes are two Chinese characters. ASCII letters, digits and spaces fail the byte range
    // below.
    if (name.size() < 4 || name.size() % 2 != 0)
        return false;
    for (unsigned char byte : name)
        if (byte < 0xA1 || byte > 0xFE)
            return false;
    return true;
}

bool IsEmailAddress(const std::string& address)
{
    const size_t at = address.find('@');
    if (at == std::string::npos || address.find('@', at + 1) != std::string::npos)
        return false;
    const size_t dot = address.rfind('.');
    return dot != std::string::npos && dot > at && dot - at >= 2;
}

// Tests run from empty through length and characters to date and check character, as
// IsValidIdNumber indexes by fixed offsets. A null text counts as empty. The message may be null,
// and is left untouched when the number passes.
bool CheckIdCardNumber(const char* text, char* message)
{
    constexpr size_t kMessageSize = 128;
    const std::string number = text ? text : "";
    const char* failure = nullptr;
    if (number.empty())
        failure = "请输入15 位或者 18 位身份证号码！";
    else if ((number.size() != 15 && number.size() != 18) ||
             number.find_first_not_of("0123456789xX") != std::string::npos)
        failure = "身份证号码必须为 15 位或者 18 位数字，请重新输入！";
    else if (!IsValidIdNumber(number))
        failure = "您输入的身份证号码不正确，请重新输入正确的身份证号码！";
    if (failure && message)
        std::snprintf(message, kMessageSize, "%s", failure);
    return failure == nullptr;
}

std::string MaskIdentityText(const std::string& text, int kind)
{
    // Masking works on UTF-16 units so that a Chinese character, two bytes in GBK, becomes one
    // star and is never cut in half.
    std::u16string wide;
    AnsiToWide(text.data(), text.size(), &wide);
    const size_t count = wide.size();
    const size_t at = wide.find(u'@');
    for (size_t i = 0; i < count; ++i) {
        bool shown = false;
        switch (kind) {
        case 2:
            shown = i + 1 == count;
            break;
        case 3:
            // Hides the fourth to the seventh character: "13800001234" becomes "138****1234".
            shown = i <= 2 || i >= 7;
            break;
        case 4:
            // Hides the last four: "12345678" becomes "1234****". Adding to i instead of
            // subtracting from count keeps a text shorter than four from wrapping; it is hidden
            // entirely.
            shown = i + 4 < count;
            break;
        case 5:
            shown = i == 0 || (at != std::u16string::npos && i >= at);
            break;
        // Kind 1, and a kind not listed, shows nothing but stars.
        default:
            break;
        }
        if (!shown)
            wide[i] = u'*';
    }
    std::string masked;
    WideToAnsi(wide.data(), wide.size(), &masked);
    return masked;
}

// idMessage must not be null and must outlive the result: on a bad card number the returned text
// points into that buffer, and a null text would read as a passed form.
FieldFailure CheckRegisterForm(const RegisterForm& form, char* idMessage)
{
    if (!IsAccountNameLength(form.account))
        return {1008, "用户名由4-16个字符组成，请重新输入。"};
    if (!HasAccountNameCharacters(form.account))
        return {1008, "用户名含有不正确的字符，请重新输入。"};
    if (!IsNicknameLength(form.nickname))
        return {1011, "昵称由4-16个字符组成，请重新输入"};
    if (!HasNicknameCharacters(form.nickname))
        return {1011, "昵称含有不正确的字符，请重新输入"};
    if (HasSensitiveWord(form.nickname))
        return {1011, "昵称含有敏感词汇，请重新输入"};
    if (!IsPasswordLength(form.password))
        return {148, "密码由6-16个字符组成，请重新输入"};
    // Comes after the length test, so an empty password is reported as too short and not as digits
    // only.
    if (IsShortDigitsOnly(form.password))
        return {148, "密码不能为9位以下纯数字，请重新输入"};
    if (form.confirm != form.password)
        return {148, "两次密码输入不一致，请重新输入"};
    if (form.question < 1 || form.question > kQuestionCount)
        return {1086, "请选择密码保护问题"};
    if (form.answer.size() < 4)
        return {1087, "密码保护问题答案过短，请重新输入"};
    if (form.answer.size() > 20)
        return {1087, "密码保护问题答案过长，请重新输入"};
    if (!IsLegalName(form.legalName))
        return {1089, "请输入真实姓名"};
    if (!CheckIdCardNumber(form.idCard.c_str(), idMessage))
        return {1090, idMessage};
    if (form.code != form.shownCode)
        return {149, "验证码不正确，请重新输入"};
    return {};
}

FieldFailure CheckRecoveryQuestion(const std::string& account, const std::string& code, const std::string& shownCode)
{
    if (!IsAccountNameLength(account))
        return {1008, "用户名由4-16个字符组成，请重新输入"};
    if (code != shownCode)
        return {149, "验证码不正确，请重新输入。"};
    return {};
}

// The confirmation is compared before the digits-only rule, so a short numeric password typed
// differently twice gets the mismatch message first.
FieldFailure CheckRecoveryReset(const std::string& account, const std::string& answer, const std::string& password,
                                const std::string& confirm)
{
    if (!IsAccountNameLength(account))
        return {1008, "用户名由4-16个字符组成，请重新输入。"};
    if (answer.size() < 4)
        return {1094, "密码保护问题答案过短，请重新输入"};
    if (answer.size() > 20)
        return {1094, "密码保护问题答案过长，请重新输入"};
    if (!IsPasswordLength(password))
        return {1057, "新密码由6-16个字符组成，请重新输入"};
    if (confirm != password)
        return {1033, "两次密码输入不一致，请重新输入"};
    if (IsShortDigitsOnly(password))
        return {1057, "密码不能为9位以下纯数字，请重新输入"};
    return {};
}

FieldFailure CheckNickname(const std::string& nickname)
{
    if (!IsNicknameLength(nickname))
        return {1011, "昵称由4-16个字符组成，请重新输入"};
    if (!HasNicknameCharacters(nickname))
        return {1011, "昵称含有不正确的字符，请重新输入"};
    if (HasSensitiveWord(nickname))
        return {1011, "昵称含有敏感词汇，请重新输入"};
    return {};
}

// The current password is compared by digest, so its plain text isn't needed here; the new one
// comes as text too, for the length and digit rules. All three digests must be made the same way,
// or the comparisons mean nothing.
FieldFailure CheckPasswordChange(const std::string& currentDigest, const std::string& storedDigest,
                                 const std::string& password, const std::string& confirm, const std::string& newDigest)
{
    if (currentDigest != storedDigest)
        return {1056, "当前密码输入错误"};
    if (!IsPasswordLength(password))
        return {1057, "新密码由6-16个字符组成，请重新输入"};
    if (confirm != password)
        return {1058, "两次密码输入不一致，请重新输入"};
    if (newDigest == currentDigest)
        return {1057, "新密码与之前密码一致,未做修改,请重新输入"};
    if (IsShortDigitsOnly(password))
        return {1057, "密码不能为9位以下纯数字，请重新输入"};
    return {};
}

FieldFailure CheckSignature(const RoomPlayer& self, const std::string& signature)
{
    if (!self.IsMember())
        return {1031, "为防止恶意个性签名，只有会员以上的级别的玩家才能设置"};
    // Both -1 means the player sits nowhere; a table or a seat alone is enough to refuse.
    if (self.game.tableid != -1 || self.game.seat != -1)
        return {1031, "必须站起才能设置个性签名"};
    // Counts bytes, so 200 leaves room for 100 Chinese characters.
    if (signature.size() > 200)
        return {1031, "个性签名过长，最长只能设置为200个字符"};
    if (self.value.coin3 < kSignatureBeans)
        return {1031, "设置个性签名欢乐豆必须150000欢乐豆以上，您欢乐豆不足，无法设置"};
    return {};
}

// The answer may be 4 to 20 bytes, as at registration and recovery: a 20-byte answer given there
// can be reset here.
bool IsSecurityResetValid(int32_t question, const std::string& answer, const std::string& loginPassword,
                          const std::string& bankPassword)
{
    // Gives one yes or no for the whole form, without naming the field that failed.
    return question >= 1 && question <= kQuestionCount && LengthWithin(answer, 4, 20) && loginPassword.size() >= 6 &&
        bankPassword.size() >= 6;
}
