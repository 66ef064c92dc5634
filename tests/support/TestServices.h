#pragma once

#include "platform/Services.h"
#include "platform/clock/Clock.h"
#include "platform/settings/Settings.h"
#include "platform/testing/RecordingLauncher.h"
#include "platform/testing/ScriptedPrompter.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace dk::test {

// A test with its own temporary folder and its own platform services:
// settings in a file in that folder, a scripted prompter, a fixed clock and a
// recording launcher. Everything is put back when the test ends, and every
// box and dialog the test met through the prompter must have named its
// place in the help.
class ServicesTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    QString dir() const { return m_dir.path(); }
    QString path(const QString &name) const { return m_dir.filePath(name); }

    QTemporaryDir m_dir;
    std::unique_ptr<Settings> m_settings;
    ScriptedPrompter m_prompter;
    FixedClock m_clock;
    RecordingLauncher m_launcher;
};

} // namespace dk::test
