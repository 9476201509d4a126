#pragma once

#include "platform/Component.h"

// A record source of the report.
class TnbDataset : public TComponent {
public:
    using TComponent::TComponent;
    QString ClassName() const override { return QStringLiteral("TnbDataset"); }
};
