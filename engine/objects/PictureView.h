#pragma once

#include "engine/objects/PictureGraphic.h"
#include "engine/objects/View.h"

#include <QImage>

#include <cstdint>
#include <memory>

// Bits of a picture object's Flags.
enum TnbPictureOption : uint16_t {
    poStretched = 1,
    poCenter = 2,
    poKeepProportions = 4,
};

// What every picture object offers a designer: its three layout options.
class TnbCustomPictureView : public TnbView {
public:
    QString ClassName() const override { return QStringLiteral("TnbCustomPictureView"); }
    void AddPopupItems(TnbPopupMenu& menu) override;

protected:
    TnbCustomPictureView(TnbReport* report, const QString& className) : TnbView(report, className) {}
};

// The picture object: an image stored in the template, or while a report is built the image of
// a BLOB field, drawn stretched (optionally in proportion and centred) or at its own size.
class TnbPictureView : public TnbCustomPictureView {
public:
    explicit TnbPictureView(TnbReport* report);

    QString ClassName() const override { return QStringLiteral("TnbPictureView"); }
    void Assign(const TnbView& source) override;
    void Draw(TCanvas& canvas) override;
    // The common record, then the format byte, the end offset and the graphic's own bytes.
    void LoadFromStream(TStream& stream) override;
    void SaveToStream(TStream& stream) override;
    // Takes the image of a BLOB field, recognised by its first bytes.
    void LoadBlobField(TField& field) override;

    // The picture of the last BLOB field; none when the field was null.
    std::unique_ptr<TGraphic> BlobPicture;
    uint8_t BlobLoaded = 0;
    // The picture rendered as the last draw showed it: no larger than the part of the page it
    // covered, nor than the picture's own pixels there. Every draw paints from it.
    QImage WorkBitmap;
    // The bytes WorkBitmap was rendered from while a build ran, that build's pass and where in
    // WorkBitmap the whole picture lay: the template's picture is rendered once per build and
    // shown size, not for every record. Holding the bytes keeps their buffer alive, so a graphic
    // that still shares it has not changed.
    QByteArray WorkBitmapData;
    uint32_t WorkBitmapPass = 0;
    QRect WorkBitmapTarget;
    // The picture stored in the template; none without an image.
    std::unique_ptr<TGraphic> Picture;

private:
    bool WorkBitmapHolds(const TGraphic& graphic, const QSize& size, const QRect& target) const;
    void RenderWorkBitmap(const TGraphic& graphic, const QSize& size, const QRect& target);
    // Paints the picture stretched into dest, as far as it shows inside clip (when not empty)
    // and the canvas's area.
    void PaintPicture(const TGraphic& graphic, const QRect& dest, const QRect& clip);
    void PaintStretched(const TGraphic& graphic);
    void PaintAtOwnSize(const TGraphic& graphic);
};
