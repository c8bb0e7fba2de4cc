#pragma once
// Passwords the user asks the program to remember. They go to the desktop's keyring (the
// Secret Service) when one answers; otherwise they are kept for this run of the program only.
// A secret is never written to a file in the clear.

#include <string>

class TSecretStore {
public:
    // Stores the secret under key (an empty secret removes it). True when the keyring kept it,
    // false when it is kept for this run only.
    static bool Write(const std::string& key, const std::string& secret);
    // The secret, or "" when there is none.
    static std::string Read(const std::string& key);
    static void Remove(const std::string& key);
    // Whether a keyring answered; asked once per run.
    static bool KeyringAvailable();
    // Forgets the answer about the keyring and the secrets kept for this run (tests).
    static void Reset();
};
