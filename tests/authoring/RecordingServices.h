#pragma once
// A stand-in for the main window's services that records the help topics and editor positions
// the authoring windows ask for; registered while it lives.

#include <string>
#include <vector>

#include "engine/MainServices.h"

struct TRecordingServices : TMainServices {
    struct TJump {
        TVeHtmlEditor* Editor;
        int Para, Pos;
    };
    std::vector<TJump> Jumps;
    std::vector<std::string> HelpTopics;

    TRecordingServices() { SetMainServices(this); }
    ~TRecordingServices() override { SetMainServices(nullptr); }
    bool Provides(TMainService s) const override {
        return s == TMainService::EditorPosition || s == TMainService::Help;
    }
    TSetupManager* SetupManager() override { return nullptr; }
    TVeHtmlEditor* ActiveEditor() override { return nullptr; }
    void InsertAtCaret(const std::string&) override {}
    void InsertTagPair(const std::string&, const std::string&) override {}
    void OpenDocument(const std::string&, bool) override {}
    void OpenInBrowser(const std::string&) override {}
    void ShowHelpTopic(const std::string& topic) override { HelpTopics.push_back(topic); }
    void GotoEditorPosition(TVeHtmlEditor* e, int para, int pos) override { Jumps.push_back({e, para, pos}); }
    void ShowFileAndFind(const std::string&, const std::string&) override {}
};
