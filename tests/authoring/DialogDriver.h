#pragma once
// Driving a real dialog from a test: the next modal dialog gets its controls set by object name
// and then a button clicked.

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QTableWidget>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "TestUtil.h"
#include "platform/Dialogs.h"

inline void SetEdit(QWidget* w, const char* name, const std::string& text) {
    QLineEdit* e = w->findChild<QLineEdit*>(QString::fromLatin1(name));
    ASSERT_NE(e, nullptr) << name;
    e->setText(QString::fromStdString(text));
}
inline void SetCombo(QWidget* w, const char* name, const std::string& text) {
    QComboBox* c = w->findChild<QComboBox*>(QString::fromLatin1(name));
    ASSERT_NE(c, nullptr) << name;
    if (c->isEditable()) c->setEditText(QString::fromStdString(text));
    else c->setCurrentText(QString::fromStdString(text));
}
inline void Click(QWidget* w, const char* name) {
    QAbstractButton* b = w->findChild<QAbstractButton*>(QString::fromLatin1(name));
    ASSERT_NE(b, nullptr) << name;
    b->click();
}
inline void SetCell(QWidget* w, const char* name, int row, int col, const std::string& text) {
    QTableWidget* t = w->findChild<QTableWidget*>(QString::fromLatin1(name));
    ASSERT_NE(t, nullptr) << name;
    t->setItem(row, col, new QTableWidgetItem(QString::fromStdString(text)));
}

// Runs call while the next modal dialog is driven by act (which ends it, usually with "OKBtn").
template <class Call>
auto WithRealDialog(std::function<void(QWidget*)> act, Call call) {
    TRealDialogs real;
    WhenModal(std::move(act));
    return call();
}
