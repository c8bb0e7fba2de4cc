#pragma once
// A stand-in for the main window's services that records what the authoring windows ask of it
// (help topics, editor positions, documents and pages to open, text inserted into the active
// document); registered while it lives. It provides the services in Provided.

#include <set>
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
    std::vector<std::string> Opened, Browsed, Found;  // Found: "file|text"
    std::vector<std::string> Inserted;                // "at:text" or "pair:start|end"
    std::set<TMainService> Provided{TMainService::EditorPosition, TMainService::Help};

    TRecordingServices() { SetMainServices(this); }
    ~TRecordingServices() override { SetMainServices(nullptr); }
    bool Provides(TMainService s) const override { return Provided.count(s) != 0; }
    TSetupManager* SetupManager() override { return nullptr; }
    TVeHtmlEditor* ActiveEditor() override { return nullptr; }
    void InsertAtCaret(const std::string& text) override { Inserted.push_back("at:" + text); }
    void InsertTagPair(const std::string& start, const std::string& end) override {
        Inserted.push_back("pair:" + start + "|" + end);
    }
    void OpenDocument(const std::string& name, bool) override { Opened.push_back(name); }
    void OpenInBrowser(const std::string& target) override { Browsed.push_back(target); }
    void ShowHelpTopic(const std::string& topic) override { HelpTopics.push_back(topic); }
    void GotoEditorPosition(TVeHtmlEditor* e, int para, int pos) override { Jumps.push_back({e, para, pos}); }
    void ShowFileAndFind(const std::string& file, const std::string& text) override { Found.push_back(file + "|" + text); }
};

// The services the project window uses: documents and the browser.
struct TProjectServices : TRecordingServices {
    TProjectServices() { Provided = {TMainService::OpenDocument, TMainService::BrowserPreview}; }
};
