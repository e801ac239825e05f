#pragma once

#include <QLabel>

class QTextLayout;

// The message text of a dialog box. It wraps at word boundaries like a word-wrapped
// label, and a word longer than a line (a web address in a service error) is broken
// wherever it must, so that no part of it runs past the right edge.
class TAsMessageLabel : public QLabel {
    Q_OBJECT
public:
    explicit TAsMessageLabel(QWidget* owner = nullptr);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // Breaks the text into lines of `width`; gives the height they take.
    qreal LayOut(QTextLayout& layout, int width) const;
};
