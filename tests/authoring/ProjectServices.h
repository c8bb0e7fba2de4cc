/*
 * TProjectServices becomes the main-window services for as long as it lives. It records each
 * document, browser target and file-and-find request made through it, and answers the other
 * services with null or by doing nothing. It reports only OpenDocument and BrowserPreview as
 * provided.
 */
#pragma once
// The main window's services as the project window uses them: what it asked to open is recorded.

#include <string>
#include <vector>

#include "engine/MainServices.h"

struct TProjectServices : TMainServices {
    std::vector<std::string> Opened, Browsed, Found;  // Found: "file|text"

    // Registration in the constructor and clearing in the destructor tie the global services to
    // this object's scope. Code run after the test therefore finds no services, rather than a
    // destroyed object.
    TProjectServices() { SetMainServices(this); }
    ~TProjectServices() override { SetMainServices(nullptr); }
    // Asking about any other service, such as help or editor positions, gives false.
    bool Provides(TMainService s) const override {
        return s == TMainService::OpenDocument || s == TMainService::BrowserPreview;
    }
    TSetupManager* SetupManager() override { return nullptr; }
    TVeHtmlEditor* ActiveEditor() override { return nullptr; }
    void InsertAtCaret(const std::string&) override {}
    void InsertTagPair(const std::string&, const std::string&) override {}
    void OpenDocument(const std::string& name, bool) override { Opened.push_back(name); }
    void OpenInBrowser(const std::string& target) override { Browsed.push_back(target); }
    void ShowHelpTopic(const std::string&) override {}
    void GotoEditorPosition(TVeHtmlEditor*, int, int) override {}
    void ShowFileAndFind(const std::string& file, const std::string& text) override { Found.push_back(file + "|" + text); }
};
