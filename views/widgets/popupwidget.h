// The notification popup: a borderless, translucent, always-on-top box near the main window's top
// right corner that shows a short rich-text notice. It fades in over 150 ms, stays four seconds
// with a beep, and fades out over 500 ms; links in the text are passed on as linkActivated. It is
// never wider than the window: a line that would be (a long path, say) is elided in the middle, and
// what was cut short shows whole in its tooltip.
#pragma once

#include <QGridLayout>
#include <QPropertyAnimation>
#include <QStringList>
#include <QWidget>

class QLabel;
class QTimer;

namespace Ostrel {
namespace Views {

class PopupWidget : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(float opacity READ opacity WRITE setOpacity)

public:
    static constexpr int fadeInDuration = 150;
    static constexpr int shownDuration = 4000;
    static constexpr int fadeOutDuration = 500;

    explicit PopupWidget(QWidget *parent = nullptr);
    ~PopupWidget() override;

    float opacity() const;
    void setOpacity(float opacity);

signals:
    void linkActivated(const QString &link);

public slots:
    // The text is rich text: texts from outside must be escaped (escapeRichText).
    void setPopupText(const QString &text);
    void show();
    void hideAnimation();
    void hide();

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QLabel *label;
    QGridLayout layout;
    QPropertyAnimation animation;
    float m_opacity = 0.0f;
    QTimer *hideTimer;
};

// Splits a popup link into its action and argument at the first ':' only, so that an argument
// (a storage name, say) may itself hold colons; a link without ':' is its action alone.
QStringList splitPopupLink(const QString &link);

} // namespace Views
} // namespace Ostrel
