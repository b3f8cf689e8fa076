// Base of designer data assets: created on first load, fields set, then the hooks run once; never unloaded.
#pragma once

#include "platform/core/object.h"

namespace Korvane::Platform {

class DataAsset : public Object {
public:
    // After the fields and references are set, once per engine: the creation step, reset, then enable.
    virtual void Awake() {}
    virtual void OnReset() {}
    virtual void OnEnable() {}
};

}  // namespace Korvane::Platform
