/*
 * Implements the test helpers. TTempDir maps names to paths under an auto-removed QTemporaryDir
 * and writes files atomically. TFreshConfig sets XDG_CONFIG_HOME to its own folder and resets the
 * loaded registry store. WhenModal polls for a newly shown modal window and acts on it.
 */
#include "TestUtil.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDateTime>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <cstdlib>

#include "platform/Registry.h"
#include "platform/SysUtils.h"
#include "platform/Win1252.h"

TTempDir::TTempDir() { FDir.setAutoRemove(true); }

std::string TTempDir::Path() const { return IncludeTrailingPathDelimiter(PathFromQ(FDir.path())); }

void TTempDir::Write(const std::string& name, const std::string& bytes) const { WriteFileAtomic(File(name), bytes); }

std::string TTempDir::Read(const std::string& name) const { return ReadFileBytes(File(name)); }

TFreshConfig::TFreshConfig() {
    // Path() ends in '/', so the delimiter is stripped before the folder is used as the
    // environment value.
    std::string dir = ExcludeTrailingPathDelimiter(FDir.Path());
    ::setenv("XDG_CONFIG_HOME", dir.c_str(), 1);
    TRegistryStore::Reset();
}

std::string SourceDir() { return VELMORA_SOURCE_DIR; }

// The timer is parented to the application so it outlives the caller. Its timeouts are still
// delivered while a dialog's own modal loop runs.
void WhenModal(std::function<void(QWidget* dialog)> Act, QWidget* Previous, int TimeoutMs) {
    auto* timer = new QTimer(qApp);
    QPointer<QWidget> previous(Previous);
    const qint64 deadline = QDateTime::currentMSecsSinceEpoch() + TimeoutMs;
    QObject::connect(timer, &QTimer::timeout, timer, [=] {
        QWidget* w = QApplication::activeModalWidget();
        // The window named by Previous is skipped, so a dialog already acted on is not taken
        // again. On either outcome the timer stops and deletes itself, so it fires at most one
        // action.
        if (w && w != previous.data() && w->isVisible()) {
            timer->stop();
            timer->deleteLater();
            Act(w);
        } else if (QDateTime::currentMSecsSinceEpoch() > deadline) {
            timer->stop();
            timer->deleteLater();
            ADD_FAILURE() << "no modal dialog was shown";
        }
    });
    // The modal window is checked every 20 ms until one shows or the deadline passes.
    timer->start(20);
}
