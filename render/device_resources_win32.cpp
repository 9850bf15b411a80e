// Direct2D device resources, frame composition and the tile copy between the two bitmaps: the Direct2D half
// of what the device's rules decide.
// The effect class ids are defined here, in the one file that creates effects.
#include <initguid.h>

#include <d2d1_1.h>
#include <d2d1effects.h>
#include <wrl/client.h>

#include "core/board.h"
#include "render/cursor_outline.h"
#include "render/device_objects_win32.h"
#include "render/device_state.h"
#include "render/frame_plan.h"
#include "render/glow_copy_win32.h"
#include "render/image_store.h"
#include "render/tile_drawing.h"
#include "render/tile_sheets_win32.h"
#include "win/torvix_app.h"
#include "win/win32.h"

using Microsoft::WRL::ComPtr;

static_assert(kDeviceLost == static_cast<std::int32_t>(D2DERR_RECREATE_TARGET));

namespace {

// Property indices and values of the built-in Scale effect, which not every SDK's headers carry.
constexpr UINT32 kScalePropScale = 0;
constexpr UINT32 kScalePropInterpolationMode = 2;
constexpr UINT32 kScalePropBorderMode = 3;
constexpr UINT32 kScaleInterpolationNearestNeighbor = 0;
constexpr UINT32 kScaleInterpolationLinear = 1;

// Raw bytes with an unknown type, as the typed setters of the SDK pass them.
template <typename T>
void setProperty(ID2D1Effect* effect, UINT32 index, const T& value) {
    effect->SetValue(index, D2D1_PROPERTY_TYPE_UNKNOWN, reinterpret_cast<const BYTE*>(&value), sizeof value);
}

D2D1_BITMAP_PROPERTIES boardBitmapProperties() {
    return D2D1::BitmapProperties(D2D1::PixelFormat(DXGI_FORMAT_B8G8R8A8_UNORM, D2D1_ALPHA_MODE_IGNORE),
                                  96.0f, 96.0f);
}

// A missing built-in effect leaves its reference null; frames then do without it.
void createEffect(ID2D1DeviceContext* context, REFCLSID id, ComPtr<ID2D1Effect>& effect) {
    if (FAILED(context->CreateEffect(id, &effect))) effect.Reset();
}

HRESULT createEffects(Direct2DObjects& o) {
    createEffect(o.deviceContext.Get(), CLSID_D2D1GaussianBlur, o.blurEffect);
    if (o.blurEffect) {
        setProperty(o.blurEffect.Get(), D2D1_GAUSSIANBLUR_PROP_BORDER_MODE,
                    static_cast<UINT32>(D2D1_BORDER_MODE_SOFT));
        setProperty(o.blurEffect.Get(), D2D1_GAUSSIANBLUR_PROP_STANDARD_DEVIATION, 5.0f);
    }
    createEffect(o.deviceContext.Get(), CLSID_D2D1Scale, o.nearestScale);
    // The linear stage only makes sense fed by the nearest one.
    if (o.nearestScale) createEffect(o.deviceContext.Get(), CLSID_D2D1Scale, o.linearScale);
    if (o.linearScale) {
        setProperty(o.nearestScale.Get(), kScalePropInterpolationMode, kScaleInterpolationNearestNeighbor);
        setProperty(o.nearestScale.Get(), kScalePropBorderMode, static_cast<UINT32>(D2D1_BORDER_MODE_HARD));
        setProperty(o.linearScale.Get(), kScalePropInterpolationMode, kScaleInterpolationLinear);
        setProperty(o.linearScale.Get(), kScalePropBorderMode, static_cast<UINT32>(D2D1_BORDER_MODE_HARD));
        ComPtr<ID2D1Image> nearestOutput;
        o.nearestScale->GetOutput(&nearestOutput);
        o.linearScale->SetInput(0, nearestOutput.Get(), TRUE);
    }
    return S_OK;
}

HRESULT createBoardBitmap(Direct2DObjects& o) {
    o.boardBitmap.Reset();
    o.glowCopy.Reset();
    const HRESULT hr =
        o.renderTarget->CreateBitmap(D2D1::SizeU(board.tilesWide * kTilePx, board.tilesHigh * kTilePx),
                                     nullptr, 0, boardBitmapProperties(), &o.boardBitmap);
    if (FAILED(hr)) return hr;
    // Without the copy a won board is shown sharp, as where neither blur exists.
    if (!o.blurEffect && FAILED(createGlowCopy(o.renderTarget.Get(), &o.glowCopy))) o.glowCopy.Reset();
    return S_OK;
}

void drawEffect(ID2D1DeviceContext* context, ID2D1Effect* effect, const D2D1_POINT_2F* offset) {
    ComPtr<ID2D1Image> output;
    effect->GetOutput(&output);
    context->DrawImage(output.Get(), offset, nullptr, D2D1_INTERPOLATION_MODE_LINEAR,
                       D2D1_COMPOSITE_MODE_SOURCE_OVER);
}

// Last in the frame, over the board and its glow, so that a frame of any part of the window redraws the
// outline where it overlaps that part.
void drawCursor(const TorvixApp& app, const Direct2DObjects& o) {
    if (!app.cursor.shown || !o.cursorBrush) return;
    CursorOutline outline;
    if (!planCursorOutline({app.drawX, app.drawY, app.drawWidth, app.drawHeight, board.tilesWide,
                            board.tilesHigh, app.cursor.column, app.cursor.row},
                           outline))
        return;
    o.renderTarget->DrawRectangle(
        D2D1::RectF(outline.centreLeft(), outline.centreTop(), outline.centreRight(), outline.centreBottom()),
        o.cursorBrush.Get(), static_cast<float>(outline.strokeWidth));
}

}  // namespace

void Direct2DObjectsDeleter::operator()(Direct2DObjects* objects) const { delete objects; }

std::int32_t TorvixApp::makeDevicePart(DevicePart part) {
    Direct2DObjects& o = *d2d;
    switch (part) {
        case DevicePart::Target: {
            // Messages sent while the window is being created come before its handle is known.
            if (!hwnd || !o.factory) return E_FAIL;
            RECT client{};
            GetClientRect(hwnd, &client);
            const auto targetProperties = D2D1::RenderTargetProperties(
                D2D1_RENDER_TARGET_TYPE_DEFAULT,
                D2D1::PixelFormat(DXGI_FORMAT_UNKNOWN, D2D1_ALPHA_MODE_UNKNOWN), 96.0f, 96.0f,
                D2D1_RENDER_TARGET_USAGE_NONE, D2D1_FEATURE_LEVEL_DEFAULT);
            // Retained contents keep each frame for the next to draw over in part, once one was drawn whole.
            const auto windowProperties = D2D1::HwndRenderTargetProperties(
                hwnd, D2D1::SizeU(client.right - client.left, client.bottom - client.top),
                D2D1_PRESENT_OPTIONS_RETAIN_CONTENTS);
            const HRESULT hr =
                o.factory->CreateHwndRenderTarget(targetProperties, windowProperties, &o.renderTarget);
            if (FAILED(hr)) return hr;
            o.renderTarget->SetTransform(D2D1::Matrix3x2F::Identity());
            // White is in no tile's picture, so the outline stands out from every look, lit, dark or glowing.
            if (FAILED(o.renderTarget->CreateSolidColorBrush(D2D1::ColorF(1.0f, 1.0f, 1.0f, 1.0f),
                                                             &o.cursorBrush)))
                o.cursorBrush.Reset();
            return S_OK;
        }
        case DevicePart::TileSheets: {
            return makeTileSheets(o.renderTarget.Get(), o.tileSheets);
        }
        case DevicePart::Context:
            return o.renderTarget.As(&o.deviceContext);
        case DevicePart::Effects:
            createEffects(o);
            device.extras.linearScale = o.linearScale != nullptr;
            device.extras.glowEffect = o.blurEffect != nullptr;
            return S_OK;
        case DevicePart::BoardBitmap: {
            const HRESULT hr = createBoardBitmap(o);
            device.extras.glowCopy = o.glowCopy != nullptr;
            return hr;
        }
    }
    return E_FAIL;
}

void TorvixApp::releaseDeviceObjects() {
    if (!d2d) return;
    Direct2DObjects& o = *d2d;
    o.renderTarget.Reset();
    o.deviceContext.Reset();
    o.blurEffect.Reset();
    o.nearestScale.Reset();
    o.linearScale.Reset();
    o.boardBitmap.Reset();
    for (auto& sheet : o.tileSheets) sheet.Reset();
    o.cursorBrush.Reset();
    o.glowCopy.Reset();
}

bool TorvixApp::replaceBoardBitmap() {
    if (!d2d->renderTarget) return false;
    const bool made = SUCCEEDED(createBoardBitmap(*d2d));
    device.extras.glowCopy = d2d->glowCopy != nullptr;
    return made;
}

void TorvixApp::resizeRenderTarget(int width, int height) {
    d2d->renderTarget->Resize(D2D1::SizeU(static_cast<UINT32>(width), static_cast<UINT32>(height)));
}

bool TorvixApp::windowOccluded() {
    return (d2d->renderTarget->CheckWindowState() & D2D1_WINDOW_STATE_OCCLUDED) != 0;
}

std::int32_t TorvixApp::presentFrame(const FramePlan& plan, const PixelRect* clips, int clipCount) {
    Direct2DObjects& o = *d2d;
    ID2D1HwndRenderTarget* target = o.renderTarget.Get();
    const bool glowCopyWhole = plan.drawGlowCopy && updateGlowCopy(o.glowCopy.Get());
    const D2D1_RECT_F dest = D2D1::RectF(plan.destLeft, plan.destTop, plan.destRight, plan.destBottom);

    target->BeginDraw();
    // One pass for a whole frame, one per clip otherwise; all of them are presented together.
    for (int i = 0; i < (clipCount > 0 ? clipCount : 1); ++i) {
        // Clearing and drawing both stay inside the clip, so everything else keeps the kept frame's pixels.
        if (clipCount > 0)
            target->PushAxisAlignedClip(
                D2D1::RectF(static_cast<float>(clips[i].left), static_cast<float>(clips[i].top),
                            static_cast<float>(clips[i].right), static_cast<float>(clips[i].bottom)),
                D2D1_ANTIALIAS_MODE_ALIASED);
        target->Clear(D2D1::ColorF(0.0f, 0.0f, 0.0f, 1.0f));
        if (plan.path == FramePath::TwoStage) {
            o.nearestScale->SetInput(0, o.boardBitmap.Get(), TRUE);
            setProperty(o.nearestScale.Get(), kScalePropScale,
                        D2D1::Vector2F(static_cast<float>(plan.k), static_cast<float>(plan.k)));
            setProperty(o.linearScale.Get(), kScalePropScale,
                        D2D1::Vector2F(plan.linearScaleX, plan.linearScaleY));
            const D2D1_POINT_2F offset = D2D1::Point2F(static_cast<float>(drawX), static_cast<float>(drawY));
            drawEffect(o.deviceContext.Get(), o.linearScale.Get(), &offset);
        } else if (boardBeneathGlowCopy(plan, glowCopyWhole) == BoardBeneathGlow::EdgeBand) {
            drawBoardUnderGlowCopy(target, o.boardBitmap.Get(), dest);
        } else {
            target->DrawBitmap(o.boardBitmap.Get(), dest, 1.0f,
                               D2D1_BITMAP_INTERPOLATION_MODE_NEAREST_NEIGHBOR, nullptr);
        }
        if (plan.drawGlow) {
            o.deviceContext->SetTransform(D2D1::Matrix3x2F(plan.glowScaleX, 0.0f, 0.0f, plan.glowScaleY,
                                                           static_cast<float>(drawX),
                                                           static_cast<float>(drawY)));
            o.blurEffect->SetInput(0, o.boardBitmap.Get(), TRUE);
            drawEffect(o.deviceContext.Get(), o.blurEffect.Get(), nullptr);
            o.deviceContext->SetTransform(D2D1::Matrix3x2F::Identity());
        }
        if (plan.drawGlowCopy)
            drawGlowCopy(target, o.glowCopy.Get(), static_cast<float>(drawX), static_cast<float>(drawY),
                         plan.glowScaleX, plan.glowScaleY);
        // Inside the clip too: a partial frame over the cursor's cell draws its outline again.
        drawCursor(*this, o);
        if (clipCount > 0) target->PopAxisAlignedClip();
    }
    const HRESULT status = target->EndDraw();
    // The state a frame ends in is reported once by the next check, whatever the window does meanwhile;
    // taking it here leaves the check before the next frame with the window's state at that time.
    target->CheckWindowState();
    return status;
}

void copySheetCell(int destX, int destY, int sheetX, int sheetY, TileLook look) {
    // Without either bitmap the copy is skipped; the next board bitmap is redrawn whole anyway.
    const Direct2DObjects* o = theApp ? theApp->d2d.get() : nullptr;
    ID2D1Bitmap* sheet = o ? o->tileSheets[look.index()].Get() : nullptr;
    if (!sheet || !o->boardBitmap) return;
    const D2D1_POINT_2U dest = D2D1::Point2U(static_cast<UINT32>(destX), static_cast<UINT32>(destY));
    const D2D1_RECT_U source =
        D2D1::RectU(static_cast<UINT32>(sheetX), static_cast<UINT32>(sheetY),
                    static_cast<UINT32>(sheetX + kTilePx), static_cast<UINT32>(sheetY + kTilePx));
    o->boardBitmap->CopyFromBitmap(&dest, sheet, &source);
}
