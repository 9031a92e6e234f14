// Answers the modal dialogs a handler opens, one step per dialog, from a
// timer: each step waits until the active modal widget is of its kind,
// visible and active (typing earlier would be overwritten), acts on it, and
// waits for it to close before the next step looks. A step not reached in
// time, or a dialog after the last step, closes every modal so that no test
// hangs, and shows as a failure.
#pragma once

#include <QApplication>
#include <QDeadlineTimer>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>
#include <utility>
#include <vector>

class ModalDriver
{
public:
    using Action = std::function<void(QWidget *modal)>;

    ModalDriver()
    {
        timer.setInterval(10);
        QObject::connect(&timer, &QTimer::timeout, &timer, [this] { poll(); });
    }

    // Steps, in the order the dialogs appear.
    ModalDriver &onFileDialog(Action action) { return add("QFileDialog", std::move(action)); }
    ModalDriver &onMessageBox(Action action) { return add("QMessageBox", std::move(action)); }

    // Starts answering; call just before the handler that opens the first dialog.
    void start()
    {
        deadline = QDeadlineTimer(StepTimeoutMs);
        timer.start();
    }

    // True when every step ran and no modal had to be closed by force.
    bool finished() const { return next == steps.size() && !timedOut && !unexpected; }
    QString failure() const
    {
        if (timedOut && next < steps.size())
            return QStringLiteral("step %1 of %2 found no %3 in time")
                .arg(next + 1)
                .arg(steps.size())
                .arg(QLatin1String(steps[next].kind));
        if (timedOut)
            return QStringLiteral("the last dialog answered did not close");
        if (next < steps.size())
            return QStringLiteral("only %1 of %2 steps ran").arg(next).arg(steps.size());
        if (unexpected)
            return QStringLiteral("a dialog came after the last step");
        return QString();
    }

    // The common actions.
    static void typeFileName(QWidget *modal, const QString &name)
    {
        auto *edit = modal->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        QVERIFY(edit);
        edit->setText(name);
        QTest::keyClick(edit, Qt::Key_Return);
    }
    static void cancel(QWidget *modal) { QTest::keyClick(modal, Qt::Key_Escape); }
    static void press(QWidget *modal, QMessageBox::StandardButton which)
    {
        auto *box = qobject_cast<QMessageBox *>(modal);
        QVERIFY(box && box->button(which));
        box->button(which)->click();
    }

private:
    static constexpr int StepTimeoutMs = 10000;

    struct Step {
        const char *kind;
        Action action;
    };

    ModalDriver &add(const char *kind, Action action)
    {
        steps.push_back({kind, std::move(action)});
        return *this;
    }

    void poll()
    {
        // Wait for the widget just answered to close.
        if (answered) {
            if (answered->isVisible())
                return checkDeadline();
            answered.clear();
        }
        QWidget *modal = QApplication::activeModalWidget();
        if (next == steps.size()) {
            // A modal after the last step was not expected: close it.
            if (modal && modal->isVisible()) {
                unexpected = true;
                closeAll();
            }
            return;
        }
        if (!modal || !modal->inherits(steps[next].kind) || !modal->isVisible() || !modal->isActiveWindow())
            return checkDeadline();
        answered = modal;
        const Action action = steps[next].action;
        ++next;
        deadline = QDeadlineTimer(StepTimeoutMs);
        action(modal);
    }

    void checkDeadline()
    {
        if (!deadline.hasExpired())
            return;
        timedOut = true;
        timer.stop();
        closeAll();
    }

    static void closeAll()
    {
        for (int i = 0; i < 8 && QApplication::activeModalWidget(); ++i) {
            QWidget *modal = QApplication::activeModalWidget();
            if (auto *dialog = qobject_cast<QDialog *>(modal))
                dialog->reject();
            else
                modal->hide();
        }
    }

    QTimer timer;
    std::vector<Step> steps;
    std::size_t next = 0;
    QPointer<QWidget> answered;
    QDeadlineTimer deadline;
    bool timedOut = false;
    bool unexpected = false;
};
