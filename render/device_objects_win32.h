// The application's Direct2D objects, each held in a ComPtr: the factory and the device's parts.
#pragma once

#include <d2d1_1.h>
#include <wrl/client.h>

#include "render/tile_looks.h"

struct Direct2DObjects {
    template <typename T>
    using Ref = Microsoft::WRL::ComPtr<T>;

    // Made at start-up; lives until the application goes, after the device.
    Ref<ID2D1Factory> factory;
    // The device, released by discardDeviceResources in this order.
    Ref<ID2D1HwndRenderTarget> renderTarget;
    Ref<ID2D1DeviceContext> deviceContext;
    Ref<ID2D1Effect> blurEffect;
    Ref<ID2D1Effect> nearestScale;
    Ref<ID2D1Effect> linearScale;
    Ref<ID2D1Bitmap> boardBitmap;
    // Every look of the tile sheet, made from BITMAP resource 130 and indexed by TileLook::index().
    Ref<ID2D1Bitmap> tileSheets[kTileLooks];
    // Null leaves frames without the cursor's outline.
    Ref<ID2D1SolidColorBrush> cursorBrush;
    // Only where the blur effect is missing: the glow blurred on the CPU.
    Ref<ID2D1Bitmap> glowCopy;
};
