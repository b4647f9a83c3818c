// A label of one line of plain text that may be narrower than its text: the text is drawn elided
// at its end, and the label asks for no more width than the elision mark takes, so that a long
// text never widens the window that holds it. Its text stays whole.
#pragma once

#include <QLabel>

namespace Ostrel {
namespace Views {

class ElidedLabel : public QLabel
{
    Q_OBJECT
public:
    explicit ElidedLabel(QWidget *parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    // The width that the text, or the mark that ends it elided, takes beside the frame and margins.
    int narrowWidth() const;
};

} // namespace Views
} // namespace Ostrel
