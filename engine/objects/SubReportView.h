#pragma once

#include "engine/objects/View.h"

#include <cstdint>

// A subreport object: it stands inside a band and shows another design page of its report,
// which that band runs in its place during a build.
class TnbSubReportView : public TnbView {
public:
    explicit TnbSubReportView(TnbReport* report);
    ~TnbSubReportView() override;
    QString ClassName() const override { return QStringLiteral("TnbSubReportView"); }
    // The source must be a subreport object.
    void Assign(const TnbView& source) override;
    // The design drawing: a framed box naming the page shown.
    void Draw(TCanvas& canvas) override;
    // The common record, then PageIndex.
    void LoadFromStream(TStream& stream) override;
    void SaveToStream(TStream& stream) override;

    // Set while the object goes together with the page it shows, so that page goes once.
    uint8_t Deleting = 0;
    // Position of the shown page in the report's page list.
    int32_t PageIndex = 0;
};
