/*
 * Keeps secrets in the desktop keychain through QtKeychain under one service name, and in a map
 * that lives only for this process when the keychain does not work. Whether the keychain works is
 * probed once and remembered in shared state; Write marks it unusable after an error that means
 * so. A secret held in the session map is returned before any keychain entry.
 */
#include "SecretStore.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <map>
#include <qt6keychain/keychain.h>

#include "Win1252.h"

namespace {
const char* kService = "Velmora";

struct State {
    int Keyring = -1;  // -1 not asked, 0 none, 1 answers
    std::map<std::string, std::string> Session;
};

State& S() {
    static State s;
    return s;
}

// Runs a keychain job to its end (or gives up after a while); the job's error is returned.
QKeychain::Error Run(QKeychain::Job& job) {
    // Without an application object no event loop can run, so no backend is reported.
    if (!QCoreApplication::instance()) return QKeychain::NoBackendAvailable;
    // The job lives on the caller's stack, so Qt must not delete it.
    job.setAutoDelete(false);
    job.setInsecureFallback(false);
    QEventLoop loop;
    bool finished = false;
    QObject::connect(&job, &QKeychain::Job::finished, &loop, [&] {
        finished = true;
        loop.quit();
    });
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    job.start();
    // finished is checked first because the job may complete during start(). After 10 seconds the
    // wait ends and the job counts as failed with OtherError.
    if (!finished) loop.exec();
    return finished ? job.error() : QKeychain::OtherError;
}

bool Unavailable(QKeychain::Error e) {
    return e == QKeychain::NoBackendAvailable || e == QKeychain::NotImplemented || e == QKeychain::OtherError ||
           e == QKeychain::AccessDenied || e == QKeychain::AccessDeniedByUser;
}
}  // namespace

bool TSecretStore::KeyringAvailable() {
    State& st = S();
    if (st.Keyring < 0) {
        QKeychain::ReadPasswordJob job(QString::fromLatin1(kService));
        job.setKey(QStringLiteral("velmora-probe"));
        QKeychain::Error e = Run(job);
        // EntryNotFound still means the keychain answered.
        st.Keyring = (e == QKeychain::NoError || e == QKeychain::EntryNotFound) ? 1 : 0;
    }
    return st.Keyring == 1;
}

bool TSecretStore::Write(const std::string& key, const std::string& secret) {
    // An empty secret removes the key; the result tells whether the keychain is in use.
    if (secret.empty()) {
        Remove(key);
        return KeyringAvailable();
    }
    if (KeyringAvailable()) {
        QKeychain::WritePasswordJob job(QString::fromLatin1(kService));
        job.setKey(ToQString(key));
        job.setTextData(ToQString(secret));
        QKeychain::Error e = Run(job);
        if (e == QKeychain::NoError) {
            // The session copy is dropped, so Read goes to the keychain.
            S().Session.erase(key);
            return true;
        }
        // Other errors keep the keychain in use for later calls.
        if (Unavailable(e)) S().Keyring = 0;
    }
    // After any failure the secret is kept for this session only, and false is returned.
    S().Session[key] = secret;
    return false;
}

std::string TSecretStore::Read(const std::string& key) {
    auto it = S().Session.find(key);
    if (it != S().Session.end()) return it->second;
    if (!KeyringAvailable()) return std::string();
    QKeychain::ReadPasswordJob job(QString::fromLatin1(kService));
    job.setKey(ToQString(key));
    if (Run(job) != QKeychain::NoError) return std::string();
    return FromQString(job.textData());
}

void TSecretStore::Remove(const std::string& key) {
    S().Session.erase(key);
    if (!KeyringAvailable()) return;
    QKeychain::DeletePasswordJob job(QString::fromLatin1(kService));
    job.setKey(ToQString(key));
    // The job's error is ignored.
    Run(job);
}

void TSecretStore::Reset() {
    S().Keyring = -1;
    S().Session.clear();
}
