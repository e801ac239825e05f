/*
 * Declares a button whose look is kept in two layers. The theme fields hold what the caller asked
 * for, and the face fields hold what is painted now, worked out from the theme and changed during
 * a press. Setters for colour and style refresh the face at once, while BackColor, PressEffect and
 * Images are only stored and take effect when next used.
 */
#pragma once

#include <QColor>
#include <QFont>
#include <QList>
#include <QPixmap>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

class QLabel;
class QTimer;

enum class TAsButtonStyle { bsNone, bsStroke, bsSolid, bsLine };
enum class TAsPressEffect { peShadow, peGlow, peInnerGlow, peReverseStyle };
enum class TAsGlyphPosition { gpLeft, gpTop, gpRight, gpBottom };

// Rounded, colour-themed button of the dialog toolkit.
class TAsButton : public QWidget {
    Q_OBJECT
public:
    using TLongTapHandler = std::function<void(TAsButton*)>;

    explicit TAsButton(QWidget* owner = nullptr);
    ~TAsButton() override;

    QRgb Color() const { return FThemeColor; }
    // Sets the theme colour, which serves as outline, line or fill depending on ThemeStyle.
    void SetColor(QRgb value);
    QRgb BackColor() const { return FBackColor; }
    // Stored without a repaint; the face takes it over the next time the style is applied, for
    // example by SetColor or SetThemeStyle.
    void SetBackColor(QRgb value) { FBackColor = value; }
    TAsButtonStyle ThemeStyle() const { return FThemeStyle; }
    void SetThemeStyle(TAsButtonStyle value);
    TAsPressEffect PressEffect() const { return FPressEffet; }
    void SetPressEffect(TAsPressEffect value) { FPressEffet = value; }

    QString Text() const;
    void SetText(const QString& value);
    QString Detail() const { return FDetail; }
    void SetDetail(const QString& value) { FDetail = value; }

    // Caption settings: font, colour and alignment of FText.
    QFont TextFont() const;
    void SetTextFont(const QFont& value);
    QRgb TextColor() const { return FTextColor; }
    void SetTextColor(QRgb value);
    Qt::Alignment TextAlignment() const;
    void SetTextAlignment(Qt::Alignment value);

    // Not owned; assign before ImageIndex.
    const QList<QPixmap>* Images() const { return FImages; }
    // Keeps only the pointer, so the list must outlive its use here. The glyph does not change
    // until SetImageIndex is called.
    void SetImages(const QList<QPixmap>* value) { FImages = value; }
    int ImageIndex() const { return FImageIndex; }
    void SetImageIndex(int value);

    QPixmap Glyph() const;
    // Shows a copy of the picture; a null one removes the glyph.
    void SetGlyph(const QPixmap& value);
    void LoadImage(const QPixmap* aGlyph);
    QLabel* GlyphControl() const { return FGlyph; }
    QLabel* ImageContainer() const { return FGlyph; }
    TAsGlyphPosition GlyphPosition() const { return FGlyphPosition; }
    void SetGlyphPosition(TAsGlyphPosition value);
    bool GlyphOverText() const { return FGlyphOverText; }
    void SetGlyphOverText(bool value);
    bool InvertGlyph() const { return FInvertGlyph; }
    void SetInvertGlyph(bool value);

    // An empty handler turns long taps off. The handler is called after the button has returned to
    // its resting look.
    void SetOnLongTap(TLongTapHandler value) { FOnLongTap = std::move(value); }

    // What the face shows now (after style and press effect).
    QRgb FillColor() const { return FFillColor; }
    QRgb StrokeColor() const { return FStrokeColor; }
    bool StrokeVisible() const { return FStrokeVisible; }
    bool LineVisible() const;
    bool IsPressed() const { return FPressed; }

Q_SIGNALS:
    // Sent when the left button is released inside the widget, and on Space, Return or Enter
    // without key repeats.
    void Clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // The face fields below are written here and in ApplyPressEffect; Release goes back to the
    // resting state.
    void ApplyStyle();
    void ApplyPressEffect();
    void Release();
    void LayoutParts();
    void RefreshGlyph();
    void LongTapElapsed();

    QRgb FThemeColor = 0xFFFFFFFF;
    QRgb FBackColor = 0x00000000;
    TAsButtonStyle FThemeStyle = TAsButtonStyle::bsNone;
    TAsPressEffect FPressEffet = TAsPressEffect::peShadow;
    QString FDetail;
    // Borrowed from the caller, never freed here.
    const QList<QPixmap>* FImages = nullptr;
    int FImageIndex = 0;
    // The picture as given, before inversion and scaling, so each layout can start from full
    // quality.
    QPixmap FGlyphPixmap;
    TAsGlyphPosition FGlyphPosition = TAsGlyphPosition::gpLeft;
    bool FGlyphOverText = false;
    bool FInvertGlyph = false;
    TLongTapHandler FOnLongTap;

    // From here on: the state being painted, not the settings. These values change during a press.
    QRgb FFillColor = 0x00000000;
    QRgb FStrokeColor = 0xFFFFFFFF;
    bool FStrokeVisible = false;
    QRgb FTextColor = 0xFFFFFFFF;
    bool FShadow = false;
    bool FGlow = false;
    bool FInnerGlow = false;
    QRgb FGlowColor = 0xFFFFFFFF;
    // True from a left press until its release or until a long tap ends it.
    bool FPressed = false;

    // The parts are children of the button, so Qt frees them with it.
    QLabel* FText = nullptr;
    QWidget* FLine = nullptr;
    QLabel* FGlyph = nullptr;
    QTimer* FLongTapTimer = nullptr;
};

// Gives `widget`'s text `color` in every role a text may be painted with (WindowText, Text,
// ButtonText), so the colour holds whatever the widget sits in.
void SetTextColorInEveryRole(QWidget* widget, QRgb color);
