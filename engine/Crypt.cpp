/*
 * Scrambles and unscrambles text over the 95 printable ASCII characters. Each character's offset
 * from blank is multiplied by 7, shifted by 10 and reduced modulo 95, and one random character
 * from Pad is added at each end. Unscrambling drops the two end characters, undoes the shift and
 * multiplies by 68, the inverse of 7 modulo 95.
 */
#include "Crypt.h"

#include <random>

#include "platform/SysUtils.h"

namespace Crypt {

namespace {
constexpr int kFirst = 32, kCount = 95;  // the printable ASCII characters
constexpr int kFactor = 7, kInverse = 68, kShift = 10;  // 7 * 68 = 476 = 5 * 95 + 1

bool Printable(char c) {
    const int code = static_cast<unsigned char>(c);
    return code >= kFirst && code < kFirst + kCount;
}

char Pad() {
    static std::mt19937 generator{std::random_device{}()};
    std::uniform_int_distribution<int> pick(65, 65 + 56);
    return static_cast<char>(pick(generator));
}
}  // namespace

bool CanScramble(const std::string& S) {
    for (char c : S)
        if (!Printable(c)) return false;
    return true;
}

std::string ScrambleText(const std::string& S) {
    if (!CanScramble(S)) throw EConvertError("The password may hold only the characters from blank to \"~\".");
    std::string result(1, Pad());
    for (char c : S) {
        const int v = static_cast<unsigned char>(c) - kFirst;
        // For "A": the offset is 33, 33 * 7 + 10 = 241, and 241 mod 95 = 51, which gives "S".
        result += static_cast<char>((v * kFactor + kShift) % kCount + kFirst);
    }
    result += Pad();
    return result;
}

std::string UnscrambleText(const std::string& S) {
    if (S.size() < 2) return {};
    const std::string body = S.substr(1, S.size() - 2);
    if (!CanScramble(body)) throw EConvertError("The scrambled password holds a character it cannot hold.");
    std::string result;
    result.reserve(body.size());
    for (char c : body) {
        int v = static_cast<unsigned char>(c) - kFirst - kShift;
        if (v < 0) v += kCount;
        // For "S": 83 - 32 - 10 = 41, 41 * 68 = 2788, and 2788 mod 95 = 33, which gives "A" again.
        result += static_cast<char>(v * kInverse % kCount + kFirst);
    }
    return result;
}

}  // namespace Crypt
