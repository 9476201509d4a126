#pragma once

#include <QPrintDialog>

// Qt's print dialog as the preview's print command offers it: it chooses where the job goes, the
// range and the copies. Each page is printed on its own paper, in its own orientation, with the
// margins the report gave it, so the page settings of Proprietà, which printing never reads, are
// greyed under a line that says so; and a range whose first page comes after its last is refused
// before anything prints.
class TReportPrintDialog : public QPrintDialog {
    Q_OBJECT
public:
    explicit TReportPrintDialog(QPrinter* printer, QWidget* parent = nullptr);

    void accept() override;

protected:
    void childEvent(QChildEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool RangeIsReversed() const;
    void RefuseReversedRange();
};
