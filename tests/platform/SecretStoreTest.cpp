/*
 * Checks where the secret store keeps a value. When the session bus address points at a socket
 * path that does not exist, Write returns false, the value can still be read in the same run, and
 * it is gone after Reset. With a private keyring session, the value survives Reset and Remove
 * clears it.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "KeyringSession.h"
#include "TestUtil.h"
#include "platform/SecretStore.h"
#include "platform/SysUtils.h"
#include "platform/Win1252.h"

TEST(SecretStore, WithoutAKeyringASecretLastsForThisRunOnly) {
    ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
    ::setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus", 1);
    TSecretStore::Reset();
    EXPECT_FALSE(TSecretStore::KeyringAvailable());
    EXPECT_FALSE(TSecretStore::Write("ftp/site", "s3cret"));
    EXPECT_EQ(TSecretStore::Read("ftp/site"), "s3cret");
    TSecretStore::Reset();  // as a new run
    EXPECT_EQ(TSecretStore::Read("ftp/site"), "");
}

TEST(SecretStore, WithAKeyringTheSecretIsKeptThere) {
    TKeyringSession session;
    // The test is skipped, not failed, on a machine where the private bus and keyring daemon
    // cannot be brought up.
    if (!session.Ready()) GTEST_SKIP() << "no session bus or keyring daemon on this machine";
    TSecretStore::Reset();
    ASSERT_TRUE(TSecretStore::KeyringAvailable());
    EXPECT_TRUE(TSecretStore::Write("ftp/site", "caf\xE9 pass"));
    TSecretStore::Reset();  // forget the run's copy: the keyring must answer
    EXPECT_EQ(TSecretStore::Read("ftp/site"), "caf\xE9 pass");
    TSecretStore::Remove("ftp/site");
    EXPECT_EQ(TSecretStore::Read("ftp/site"), "");
}
