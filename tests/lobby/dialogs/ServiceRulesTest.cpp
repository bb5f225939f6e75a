// The account dialogs' field rules: each form's order, texts and controls, and the shared rules' bounds.
#include "lobby/dialogs/ServiceRules.h"

#include <gtest/gtest.h>

#include <cstring>

#include "foundation/util/RoomPlayer.h"
#include "lobby/startup/LobbyGlobals.h"

namespace {

// Plays the word check that SetSensitiveWordCheck installs: it returns the word found, or null
// when the text is acceptable. The nickname "大坏蛋呀" in the register cases contains "坏蛋" and fails;
// "棋手九号" does not.
const char* FlagBadWord(const char* text)
{
    return std::strstr(text, "坏蛋") ? "坏蛋" : nullptr;
}

// Installs FlagBadWord for the length of a scope. The destructor takes it out again even when an
// ASSERT leaves the test early, so the check does not leak into the tests that follow.
struct SensitiveWords {
    SensitiveWords() { SetSensitiveWordCheck(&FlagBadWord); }
    ~SensitiveWords() { SetSensitiveWordCheck(nullptr); }
};

// A form that passes CheckRegisterForm. The cases below each start from a fresh copy and spoil it,
// so a failure comes from the fields they changed.
RegisterForm GoodForm()
{
    RegisterForm form;
    form.account = "player9";
    form.nickname = "棋手九号";
    form.password = "secret12";
    form.confirm = "secret12";
    form.question = 3;
    form.answer = "answer";
    form.legalName = "张三";
    // The last character is a checksum: the weighted sum of the first 17 digits is 167, and 167
    // mod 11 = 2 stands for X. Changing a digit here generally means working out a new final
    // character.
    form.idCard = "11010519491231002X";
    form.code = "0427";
    form.shownCode = "0427";
    return form;
}

TEST(ServiceRules, SharedLengthBoundsCountGbkBytes)
{
    // Lengths are tried on both sides of the limit. The Chinese literals must compile to GBK, two
    // bytes a character: eight characters are 16 bytes there, but would be 24 in UTF-8 and fail.
    EXPECT_TRUE(IsAccountNameLength(std::string(16, 'a')));
    EXPECT_FALSE(IsAccountNameLength(std::string(17, 'a')));
    EXPECT_FALSE(IsAccountNameLength("abc"));
    EXPECT_TRUE(IsNicknameLength("八个汉字八个汉字"));  // 16 bytes
    EXPECT_FALSE(IsNicknameLength("八个汉字八个汉字啊"));  // 18 bytes
    EXPECT_TRUE(IsPasswordLength(std::string(16, 'p')));
    EXPECT_FALSE(IsPasswordLength(std::string(17, 'p')));
    // True here means a password is too weak: eight digits are still short, nine are long enough,
    // and a single letter takes the text out of the rule.
    EXPECT_TRUE(IsShortDigitsOnly("12345678"));
    EXPECT_FALSE(IsShortDigitsOnly("123456789"));
    EXPECT_FALSE(IsShortDigitsOnly("1234567a"));
}

TEST(ServiceRules, ForbiddenCharactersIgnoreTrailBytesOfChineseCharacters)
{
    // "丂" is 0x81 0x40: its trail byte is "@", which nicknames may not hold.
    EXPECT_TRUE(HasNicknameCharacters("丂丂丂"));
    EXPECT_FALSE(HasNicknameCharacters("ab@cd"));
    // Account names are held to a looser set than nicknames: "@" passes here but not above, and
    // "_" passes below while the nickname "ab_cd" is refused in the register cases.
    EXPECT_TRUE(HasAccountNameCharacters("ab@cd"));
    EXPECT_TRUE(HasAccountNameCharacters("a_b.c"));
    for (const char* bad : {"a'b", "a\"b", "a b", "a:b", "a~b", "a|b", "a{b", "a?b"})
        EXPECT_FALSE(HasAccountNameCharacters(bad)) << bad;
}

// Several cases break two rules at once, and the control and text expected are those of the
// earlier rule. Reordering the checks in CheckRegisterForm makes these cases fail even if each
// rule still works.
TEST(ServiceRules, RegisterFormFailsAtTheFirstRuleInOrder)
{
    SensitiveWords words;
    char idMessage[128] = {};
    // One way to spoil a good form, with the control and text it must lead to. The lambdas capture
    // nothing, which is what lets them convert to a plain function pointer.
    struct Case {
        void (*spoil)(RegisterForm&);
        int control;
        const char* text;
    };
    const Case cases[] = {
        {[](RegisterForm& f) {
             // Account and nickname are both too short; the account is reported, so its control
             // 1008 is expected and not 1011.
             f.account = "abc";
             f.nickname = "x";
         },
         1008, "用户名由4-16个字符组成，请重新输入。"},
        {[](RegisterForm& f) { f.account = "ab cd"; }, 1008, "用户名含有不正确的字符，请重新输入。"},
        {[](RegisterForm& f) {
             f.nickname = "abc";
             f.password = "1";
         },
         1011, "昵称由4-16个字符组成，请重新输入"},
        {[](RegisterForm& f) { f.nickname = "ab_cd"; }, 1011, "昵称含有不正确的字符，请重新输入"},
        {[](RegisterForm& f) { f.nickname = "大坏蛋呀"; }, 1011, "昵称含有敏感词汇，请重新输入"},
        {[](RegisterForm& f) { f.password = f.confirm = "12345"; }, 148, "密码由6-16个字符组成，请重新输入"},
        {[](RegisterForm& f) {
             // The confirmation differs too, but the digits rule comes before the comparison.
             // CheckRecoveryReset takes these two the other way round.
             f.password = "12345678";
             f.confirm = "x";
         },
         148, "密码不能为9位以下纯数字，请重新输入"},
        {[](RegisterForm& f) {
             // The mismatch is reported at the password box, 148, before the unchosen question is
             // looked at.
             f.confirm = "secret13";
             f.question = 0;
         },
         148, "两次密码输入不一致，请重新输入"},
        {[](RegisterForm& f) { f.question = 0; }, 1086, "请选择密码保护问题"},
        {[](RegisterForm& f) { f.answer = "abc"; }, 1087, "密码保护问题答案过短，请重新输入"},
        {[](RegisterForm& f) { f.answer = std::string(21, 'a'); }, 1087, "密码保护问题答案过长，请重新输入"},
        {[](RegisterForm& f) { f.legalName = "张"; }, 1089, "请输入真实姓名"},
        {[](RegisterForm& f) { f.legalName = "张a三"; }, 1089, "请输入真实姓名"},
        {[](RegisterForm& f) {
             // The wrong code would be reported at 149; the empty identity number comes first.
             f.idCard = "";
             f.code = "9";
         },
         1090, "请输入15 位或者 18 位身份证号码！"},
        {[](RegisterForm& f) { f.code = "0428"; }, 149, "验证码不正确，请重新输入"},
    };
    for (const Case& c : cases) {
        RegisterForm form = GoodForm();
        c.spoil(form);
        const FieldFailure failure = CheckRegisterForm(form, idMessage);
        // A FieldFailure tests true when a rule was broken. Stopping here keeps the lines below
        // from reading the control and text of a form that passed.
        ASSERT_TRUE(failure) << c.text;
        EXPECT_EQ(failure.control, c.control) << c.text;
        EXPECT_STREQ(failure.text, c.text);
    }
    // The unspoilt form must pass, or the cases above could be failing for a reason of its own.
    // Nine digits then pass as a password, one more than the "12345678" refused above.
    EXPECT_FALSE(CheckRegisterForm(GoodForm(), idMessage));
    RegisterForm nineDigits = GoodForm();
    nineDigits.password = nineDigits.confirm = "123456789";
    EXPECT_FALSE(CheckRegisterForm(nineDigits, idMessage));
}

TEST(ServiceRules, IdCardNumbers)
{
    struct Case {
        const char* number;
        bool valid;
        const char* message;
    };
    // Two messages keep apart a number of 15 or 18 characters that does not hold up and one whose
    // length or characters are wrong. An empty number has a third.
    const char* wrong = "您输入的身份证号码不正确，请重新输入正确的身份证号码！";
    const char* shape = "身份证号码必须为 15 位或者 18 位数字，请重新输入！";
    // The 1899 and month 13 numbers carry correct check characters (196 mod 11 = 9 gives 3, 176
    // mod 11 = 0 gives 1), so only their dates can fail them. The 15-character form has no check
    // character.
    const Case cases[] = {
        {"11010519491231002X", true, ""},
        {"11010519491231002x", true, ""},  // a lower-case x stands for X
        {"110105194912310021", false, wrong},  // another check character
        {"110105189912310023", false, wrong},  // year 1899
        {"110105194913310021", false, wrong},  // month 13
        {"440524188001010014", false, wrong},
        {"11010119900307803X", true, ""},
        {"110101199003078033", false, wrong},
        {"130503670401001", true, ""},  // 15 characters: month and day only
        {"130503671301001", false, wrong},  // month 13
        {"130503670400001", false, wrong},  // day 00
        {"1305036704010", false, shape},
        {"13050367040100a", false, shape},
        {"", false, "请输入15 位或者 18 位身份证号码！"},
    };
    for (const Case& c : cases) {
        // Cleared for each number, since a valid one must leave the message empty and would
        // otherwise be compared with the text of the case before.
        char message[128] = {};
        EXPECT_EQ(CheckIdCardNumber(c.number, message), c.valid) << c.number;
        EXPECT_STREQ(message, c.message) << c.number;
    }
}

TEST(ServiceRules, RecoveryStepsFollowTheirOwnOrderAndTexts)
{
    // The codes "1" and "2" differ as well, so this also shows that the account length is checked
    // before the code.
    EXPECT_STREQ(CheckRecoveryQuestion("abc", "1", "2").text, "用户名由4-16个字符组成，请重新输入");
    const FieldFailure code = CheckRecoveryQuestion("player1", "1", "2");
    EXPECT_EQ(code.control, 149);
    EXPECT_STREQ(code.text, "验证码不正确，请重新输入。");
    EXPECT_FALSE(CheckRecoveryQuestion("player1", "2", "2"));

    struct Case {
        const char *account, *answer, *password, *confirm;
        int control;
        const char* text;
    };
    // Each row but the last two also breaks later rules. With "12345678" and "y" the mismatch
    // wins, at the confirmation box 1033; only once both agree is the digits rule reached.
    const Case cases[] = {
        {"abc", "x", "x", "y", 1008, "用户名由4-16个字符组成，请重新输入。"},
        {"player1", "abc", "x", "y", 1094, "密码保护问题答案过短，请重新输入"},
        {"player1", "123456789012345678901", "x", "y", 1094, "密码保护问题答案过长，请重新输入"},
        {"player1", "answer", "12345", "y", 1057, "新密码由6-16个字符组成，请重新输入"},
        {"player1", "answer", "12345678", "y", 1033, "两次密码输入不一致，请重新输入"},
        {"player1", "answer", "12345678", "12345678", 1057, "密码不能为9位以下纯数字，请重新输入"},
    };
    for (const Case& c : cases) {
        const FieldFailure failure = CheckRecoveryReset(c.account, c.answer, c.password, c.confirm);
        EXPECT_EQ(failure.control, c.control) << c.text;
        EXPECT_STREQ(failure.text, c.text);
    }
    EXPECT_FALSE(CheckRecoveryReset("player1", "answer", "hall1234", "hall1234"));
}

TEST(ServiceRules, PasswordChangeIsProvedAgainstTheStoredDigestFirst)
{
    // The first two arguments are the digests compared to prove the current password; the last is
    // the new password's digest. The empty new password is not reported, because the proof comes
    // first.
    const FieldFailure wrong = CheckPasswordChange("aaa", "bbb", "", "", "");
    EXPECT_EQ(wrong.control, 1056);
    EXPECT_STREQ(wrong.text, "当前密码输入错误");
    EXPECT_STREQ(CheckPasswordChange("d", "d", "12345", "12345", "n").text, "新密码由6-16个字符组成，请重新输入");
    EXPECT_EQ(CheckPasswordChange("d", "d", "abcdef", "abcdeg", "n").control, 1058);
    // A new password equal to the current one fails even when it is short digits.
    EXPECT_STREQ(CheckPasswordChange("d", "d", "123456", "123456", "d").text,
                 "新密码与之前密码一致,未做修改,请重新输入");
    EXPECT_STREQ(CheckPasswordChange("d", "d", "123456", "123456", "n").text, "密码不能为9位以下纯数字，请重新输入");
    EXPECT_FALSE(CheckPasswordChange("d", "d", "abcdef", "abcdef", "n"));
}

TEST(ServiceRules, SignatureNeedsAStandingMemberWithEnoughBeans)
{
    RoomPlayer self;
    // 150000 beans and 200 characters are both still accepted. From 149999 on, the earlier faults
    // are left in place, so each new text shows its rule outranking them: membership before being
    // seated, being seated before beans.
    self.base.identity = 2;
    self.value.coin3 = 150000;
    EXPECT_FALSE(CheckSignature(self, std::string(200, 's')));
    EXPECT_STREQ(CheckSignature(self, std::string(201, 's')).text, "个性签名过长，最长只能设置为200个字符");
    self.value.coin3 = 149999;
    EXPECT_STREQ(CheckSignature(self, "hi").text, "设置个性签名欢乐豆必须150000欢乐豆以上，您欢乐豆不足，无法设置");
    self.game.tableid = 3;
    EXPECT_STREQ(CheckSignature(self, "hi").text, "必须站起才能设置个性签名");
    self.base.memberleftdays = -1;
    EXPECT_STREQ(CheckSignature(self, "hi").text, "为防止恶意个性签名，只有会员以上的级别的玩家才能设置");
}

TEST(ServiceRules, SecurityResetAcceptsTheRegistrationAnswerLengths)
{
    // Answers of 4 and 20 characters are the accepted ends, as at registration. Each refusal below
    // differs from an accepted call in one argument, so it tests one bound alone.
    EXPECT_TRUE(IsSecurityResetValid(1, "abcd", "passwd", "banker"));
    EXPECT_TRUE(IsSecurityResetValid(7, std::string(20, 'a'), "passwd", "banker"));
    EXPECT_FALSE(IsSecurityResetValid(0, "abcd", "passwd", "banker"));
    EXPECT_FALSE(IsSecurityResetValid(1, "abc", "passwd", "banker"));
    EXPECT_FALSE(IsSecurityResetValid(1, std::string(21, 'a'), "passwd", "banker"));
    EXPECT_FALSE(IsSecurityResetValid(1, "abcd", "passw", "banker"));
    EXPECT_FALSE(IsSecurityResetValid(1, "abcd", "passwd", "bank"));
}

TEST(ServiceRules, EmailAddresses)
{
    // A dot counts only after the "@" and not straight after it: "a.b@c" and "a@.bc" both fail. A
    // second "@" fails too.
    EXPECT_TRUE(IsEmailAddress("a@b.c"));
    EXPECT_TRUE(IsEmailAddress("first.last@mail.example.com"));
    EXPECT_FALSE(IsEmailAddress("a.b@c"));
    EXPECT_FALSE(IsEmailAddress("a@.bc"));
    EXPECT_FALSE(IsEmailAddress("a@b@c.d"));
    EXPECT_FALSE(IsEmailAddress("abc"));
}

TEST(ServiceRules, MaskedIdentityItems)
{
    // The second argument picks the masking rule. Here two characters, four GBK bytes, give two
    // stars, so the stars do not follow the byte count.
    EXPECT_EQ(MaskIdentityText("张三", 1), "**");
    EXPECT_EQ(MaskIdentityText("11010519491231002X", 2), std::string(17, '*') + "X");
    EXPECT_EQ(MaskIdentityText("13812345678", 3), "138****5678");
    // Nine digits keep the first five and lose the last four, while the mobile number above keeps
    // three in front and four at the end.
    EXPECT_EQ(MaskIdentityText("123456789", 4), "12345****");
    EXPECT_EQ(MaskIdentityText("player@mail.cn", 5), "p*****@mail.cn");
    // Empty text stays empty instead of gaining stars, and a question number out of range gives an
    // empty string, not null.
    EXPECT_EQ(MaskIdentityText("", 3), "");
    EXPECT_STREQ(QuestionText(3), "您身份证后6位数字是？");
    EXPECT_STREQ(QuestionText(8), "");
}

}  // namespace
