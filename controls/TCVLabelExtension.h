#pragma once
// The extension of a framed label: draws frames and lines around the text in one of the classic 3D
// edge styles, shows the text as a password or as a check mark, sizes the label to its font, and
// makes the label editable through a shared TCVEditLabel (the edit properties exist exactly while
// loCanEdit is set).

#include <QObject>

#include <functional>
#include <memory>

class QLabel;
class QPainter;
class TCVEditProperties;

enum TCVLabelOpt : unsigned {
    loCanEdit = 1u << 0,
    loEllipsis = 1u << 1,
    loPassword = 1u << 2,
    loCheckBox = 1u << 3,
    loAutoHeight = 1u << 4,
    loNoAutoConfig = 1u << 5,
};
using TCVLabelOpts = unsigned;

enum TCVLabelShape { lshNone, lshBottom, lshRect, lshTop, lshLeft, lshRight, lshHLine };
enum TCVLabelStyle { lsSimple, lsBump, lsRaiseIn, lsSunkIn, lsRaiseOut, lsSunkOut, lsEtch, lsRaise, lsSunk };

class TCVLabelExtension : public QObject {
    Q_OBJECT
public:
    // Takes over the label; a null label is refused with std::runtime_error("Неверный родитель").
    explicit TCVLabelExtension(QLabel* label);
    ~TCVLabelExtension() override;

    QLabel* Label() const { return LabelWidget; }
    void Assign(const TCVLabelExtension& other);

    TCVLabelOpts Opts() const { return Options; }
    void SetOpts(TCVLabelOpts value);
    bool HasOpt(TCVLabelOpt opt) const { return (Options & opt) != 0; }
    TCVLabelShape CVShape() const { return Shape; }
    void SetCVShape(TCVLabelShape value);
    TCVLabelStyle CVStyle() const { return Style; }
    void SetCVStyle(TCVLabelStyle value);
    // The edit properties, or null without loCanEdit.
    TCVEditProperties* CVEditProperties() const { return EditProperties.get(); }

    std::function<void(QLabel*)> OnChange;
    std::function<void(QLabel*)> OnResize;

    // Whether the label shows a check mark instead of its text.
    bool CheckBoxMode() const;
    // Whether the extension paints the label (otherwise the label paints itself).
    bool PaintsItself() const;
    // Height for loAutoHeight: the font's height + 8 border heights for a framed, styled label,
    // else + 6.
    int AutoHeight() const;
    void ApplyAutoHeight();
    // The caption changed from `old`: tells the editor and OnChange.
    void CaptionChanged(const QString& old);

    // Paints frame and content; public for drawing a label onto another surface.
    void Paint(QPainter& p);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    virtual std::unique_ptr<TCVEditProperties> CreateEditProperties();

private:
    QLabel* LabelWidget;
    TCVLabelOpts Options = 0;
    TCVLabelShape Shape = lshNone;
    TCVLabelStyle Style = lsSimple;
    std::unique_ptr<TCVEditProperties> EditProperties;
};
