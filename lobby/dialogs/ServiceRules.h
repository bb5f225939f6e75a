// The field rules of the account dialogs and the order in which each form applies them.
#pragma once

// Every text is GBK and every length counts GBK bytes. A form check applies its rules in the
// order of the form and stops at the first failure, which names the text to show and the control
// that gets the focus. Safe from any thread (pure functions; the sensitive-word check is the
// lobby's process-wide one).

#include <cstdint>
#include <string>

// The first failed rule of a form: the text to show and the control concerned; none when passed.
struct FieldFailure {
    int control = 0;
    const char* text = nullptr;

    explicit operator bool() const { return text != nullptr; }
};

// The area whose coins are named "楚币".
inline constexpr int32_t kChuArea = 430000;

// The security questions, number 1 to 7 at index 0 to 6.
inline constexpr int kQuestionCount = 7;
extern const char* const kSecurityQuestions[kQuestionCount];
// The question text of a number, empty outside 1 to 7.
const char* QuestionText(int32_t number);

// True when the text holds one of the characters of the set (multi-byte characters skipped whole,
// so the trail byte of a Chinese character never counts as one of them).
bool HasCharacterOf(const std::string& text, const char* set);
bool IsAccountNameLength(const std::string& name);  // 4 to 16 bytes
bool HasAccountNameCharacters(const std::string& name);  // none of the twenty forbidden ones
bool IsNicknameLength(const std::string& name);  // 4 to 16 bytes
bool HasNicknameCharacters(const std::string& name);  // none of the twenty-three forbidden ones
// The lobby's sensitive-word check found a word; false when no check is bound.
bool HasSensitiveWord(const std::string& text);
bool IsPasswordLength(const std::string& password);  // 6 to 16 bytes
// Only the digits 0 to 9 and shorter than 9 bytes (an empty text counts as digits).
bool IsShortDigitsOnly(const std::string& password);
// At least 4 bytes, an even number of them, each 0xA1 to 0xFE (GB2312 double-byte characters).
bool IsLegalName(const std::string& name);
// Exactly one at sign, and the last full stop at least two places after it.
bool IsEmailAddress(const std::string& address);

// The identity card number as GB 11643-1999 writes it. False with the text to show in message
// (128 bytes) when the number is empty, malformed or fails its date or check character.
bool CheckIdCardNumber(const char* text, char* message);

// How an identity item is shown once the server holds it: 1 legal name, 2 card number, 3 mobile
// number, 4 QQ number, 5 e-mail address. Each character (a Chinese one counts as one) is kept or
// becomes one "*".
std::string MaskIdentityText(const std::string& text, int kind);

// The registration form (controls of template 165).
struct RegisterForm {
    std::string account;  // 1008
    std::string nickname;  // 1011
    std::string password;  // 148
    std::string confirm;  // 1010
    int32_t question = 0;  // 1086: 0 none chosen
    std::string answer;  // 1087
    std::string legalName;  // 1089
    std::string idCard;  // 1090
    std::string code;  // 149, the verification code typed
    std::string shownCode;  // what the verification picture shows
};
// The message of a failed identity card check is written to idMessage (128 bytes).
FieldFailure CheckRegisterForm(const RegisterForm& form, char* idMessage);

// The password recovery form, step 1 (account 1008, code 149) and step 2 (answer 1094, new
// password 1057, confirmation 1033, the account of step 1).
FieldFailure CheckRecoveryQuestion(const std::string& account, const std::string& code, const std::string& shownCode);
FieldFailure CheckRecoveryReset(const std::string& account, const std::string& answer, const std::string& password,
                                const std::string& confirm);

// The nickname of the user centre's first page (1011).
FieldFailure CheckNickname(const std::string& nickname);

// The login password change of the user centre (current 1056, new 1057, confirmation 1058); the
// digests are those of the current and the new password, stored the one the lobby keeps.
FieldFailure CheckPasswordChange(const std::string& currentDigest, const std::string& storedDigest,
                                 const std::string& password, const std::string& confirm, const std::string& newDigest);

struct RoomPlayer;
// The personal signature (1031) of the signed-in player.
FieldFailure CheckSignature(const RoomPlayer& self, const std::string& signature);
// The security-question reset: a question 1 to 7, an answer of 4 to 20 bytes and both passwords
// of at least 6 bytes.
bool IsSecurityResetValid(int32_t question, const std::string& answer, const std::string& loginPassword,
                          const std::string& bankPassword);
