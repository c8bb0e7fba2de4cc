#pragma once
// "Date and Time formats": the current moment in every offered date and time form; the caller
// inserts the chosen line.

#include <QDialog>
#include <memory>
#include <string>

#include "authoring/DateFmt.h"

namespace Ui { class TimeDialog; }

class TTimeDialog : public QDialog {
    Q_OBJECT
public:
    // The lines show moment; the default is the clock's present time.
    explicit TTimeDialog(QWidget* owner = nullptr);
    TTimeDialog(QWidget* owner, const TDateTimeParts& moment);
    ~TTimeDialog() override;

    std::string SelectedLine() const;

    std::unique_ptr<Ui::TimeDialog> ui;
};

// The present moment from the system clock.
TDateTimeParts CurrentMoment();
// Shows the dialog; true with the chosen line on OK.
bool ChooseDateTime(QWidget* owner, std::string& line);
