// Direct2D device resources, frame composition and the tile copy between the two bitmaps.
// The effect class ids are defined here, in the one file that creates effects.
#include <initguid.h>

#include <d2d1_1.h>
#include <d2d1effects.h>
#include <wrl/client.h>

#include "core/board.h"
#include "render/cursor_outline.h"
#include "render/frame_plan.h"
#include "render/glow_copy_win32.h"
#include "render/image_store.h"
#include "render/tile_drawing.h"
#include "render/tile_sheets_win32.h"
#include "win/torvix_app.h"
#include "win/win32.h"

using Microsoft::WRL::ComPtr;

namespace {

// Property indices and values of the built-in Scale effect, which not every SDK's headers carry.
constexpr UINT32 kScalePropScale = 0;
constexpr UINT32 kScalePropInterpolationMode = 2;
constexpr UINT32 kScalePropBorderMode = 3;
constexpr UINT32 kScaleInterpolationNearestNeighbor = 0;
constexpr UINT32 kScaleInterpolationLinear = 1;

constexpr HRESULT kRecreateTarget = static_cast<HRESULT>(D2DERR_RECREATE_TARGET);

template <typename T>
void release(T*& reference) {
    if (reference) {
        reference->Release();
        reference = nullptr;
    }
}

// Raw bytes with an unknown type, as the typed setters of the SDK pass them.
template <typename T>
void setProperty(ID2D1Effect* effect, UINT32 index, const T& value) {
    effect->SetValue(index, D2D1_PROPERTY_TYPE_UNKNOWN, reinterpret_cast<const BYTE*>(&value), sizeof value);
}

D2D1_BITMAP_PROPERTIES boardBitmapProperties() {
    return D2D1::BitmapProperties(D2D1::PixelFormat(DXGI_FORMAT_B8G8R8A8_UNORM, D2D1_ALPHA_MODE_IGNORE),
                                  96.0f, 96.0f);
}

// A missing built-in effect leaves its field null; frames then do without it.
ID2D1Effect* createEffect(ID2D1DeviceContext* context, REFCLSID id) {
    ID2D1Effect* effect = nullptr;
    if (FAILED(context->CreateEffect(id, &effect))) return nullptr;
    return effect;
}

void drawEffect(ID2D1DeviceContext* context, ID2D1Effect* effect, const D2D1_POINT_2F* offset) {
    ID2D1Image* output = nullptr;
    effect->GetOutput(&output);
    context->DrawImage(output, offset, nullptr, D2D1_INTERPOLATION_MODE_LINEAR,
                       D2D1_COMPOSITE_MODE_SOURCE_OVER);
    output->Release();
}

// Last in the frame, over the board and its glow, so that a frame of any part of the window redraws the
// outline where it overlaps that part.
void drawCursor(const TorvixApp& app) {
    if (!app.cursor.shown || !app.cursorBrush) return;
    CursorOutline outline;
    if (!planCursorOutline({app.drawX, app.drawY, app.drawWidth, app.drawHeight, board.tilesWide,
                            board.tilesHigh, app.cursor.column, app.cursor.row},
                           outline))
        return;
    app.renderTarget->DrawRectangle(
        D2D1::RectF(outline.centreLeft(), outline.centreTop(), outline.centreRight(), outline.centreBottom()),
        app.cursorBrush, static_cast<float>(outline.strokeWidth));
}

}  // namespace

std::int32_t TorvixApp::createDeviceResources() {
    if (renderTarget) return S_OK;
    // Messages sent while the window is being created come before its handle is known.
    if (!hwnd) return E_FAIL;
    RECT client{};
    GetClientRect(hwnd, &client);
    const auto targetProperties = D2D1::RenderTargetProperties(
        D2D1_RENDER_TARGET_TYPE_DEFAULT, D2D1::PixelFormat(DXGI_FORMAT_UNKNOWN, D2D1_ALPHA_MODE_UNKNOWN),
        96.0f, 96.0f, D2D1_RENDER_TARGET_USAGE_NONE, D2D1_FEATURE_LEVEL_DEFAULT);
    const auto windowProperties = D2D1::HwndRenderTargetProperties(
        hwnd, D2D1::SizeU(client.right - client.left, client.bottom - client.top),
        D2D1_PRESENT_OPTIONS_RETAIN_CONTENTS);
    HRESULT hr = d2dFactory->CreateHwndRenderTarget(targetProperties, windowProperties, &renderTarget);
    if (FAILED(hr)) return hr;
    // Retained contents keep each frame for the next to draw over in part, once one was drawn whole.
    frameKept = false;
    renderTarget->SetTransform(D2D1::Matrix3x2F::Identity());
    // White is in no tile's picture, so the outline stands out from every look, lit, dark or glowing.
    if (FAILED(renderTarget->CreateSolidColorBrush(D2D1::ColorF(1.0f, 1.0f, 1.0f, 1.0f), &cursorBrush)))
        cursorBrush = nullptr;

    hr = makeTileSheets(renderTarget, tileSheets);
    if (FAILED(hr)) return hr;

    hr = renderTarget->QueryInterface(__uuidof(ID2D1DeviceContext), reinterpret_cast<void**>(&deviceContext));
    if (FAILED(hr)) return hr;

    blurEffect = createEffect(deviceContext, CLSID_D2D1GaussianBlur);
    if (blurEffect) {
        setProperty(blurEffect, D2D1_GAUSSIANBLUR_PROP_BORDER_MODE,
                    static_cast<UINT32>(D2D1_BORDER_MODE_SOFT));
        setProperty(blurEffect, D2D1_GAUSSIANBLUR_PROP_STANDARD_DEVIATION, 5.0f);
    }
    nearestScale = createEffect(deviceContext, CLSID_D2D1Scale);
    // The linear stage only makes sense fed by the nearest one.
    if (nearestScale) linearScale = createEffect(deviceContext, CLSID_D2D1Scale);
    if (linearScale) {
        setProperty(nearestScale, kScalePropInterpolationMode, kScaleInterpolationNearestNeighbor);
        setProperty(nearestScale, kScalePropBorderMode, static_cast<UINT32>(D2D1_BORDER_MODE_HARD));
        setProperty(linearScale, kScalePropInterpolationMode, kScaleInterpolationLinear);
        setProperty(linearScale, kScalePropBorderMode, static_cast<UINT32>(D2D1_BORDER_MODE_HARD));
        ID2D1Image* nearestOutput = nullptr;
        nearestScale->GetOutput(&nearestOutput);
        linearScale->SetInput(0, nearestOutput, TRUE);
        nearestOutput->Release();
    }

    if (!boardBitmap && board.tilesWide != 0 && board.tilesHigh != 0) {
        hr = renderTarget->CreateBitmap(D2D1::SizeU(board.tilesWide * kTilePx, board.tilesHigh * kTilePx),
                                        nullptr, 0, boardBitmapProperties(), &boardBitmap);
        if (FAILED(hr)) return hr;
        // Without the copy a won board is shown sharp, as where neither blur exists.
        if (!blurEffect) createGlowCopy(renderTarget, &glowCopy);
        markAllDirty();
        flushDirtyTiles();
    }
    return S_OK;
}

void TorvixApp::discardDeviceResources() {
    frameKept = false;
    release(renderTarget);
    release(deviceContext);
    release(blurEffect);
    release(nearestScale);
    release(linearScale);
    release(boardBitmap);
    for (ID2D1Bitmap*& sheet : tileSheets) release(sheet);
    release(cursorBrush);
    release(glowCopy);
}

bool TorvixApp::replaceBoardBitmap() {
    release(boardBitmap);
    release(glowCopy);
    const bool made = SUCCEEDED(
        renderTarget->CreateBitmap(D2D1::SizeU(board.tilesWide * kTilePx, board.tilesHigh * kTilePx), nullptr,
                                   0, boardBitmapProperties(), &boardBitmap));
    if (made && !blurEffect) createGlowCopy(renderTarget, &glowCopy);
    return made;
}

void TorvixApp::resizeRenderTarget(int width, int height) {
    frameKept = false;
    renderTarget->Resize(D2D1::SizeU(static_cast<UINT32>(width), static_cast<UINT32>(height)));
}

std::int32_t TorvixApp::drawFrame(bool glow, const PixelRect* clip) {
    HRESULT status = createDeviceResources();
    if (FAILED(status)) {
        if (status == kRecreateTarget) {
            discardDeviceResources();
            return S_OK;
        }
        return status;
    }
    // A window the system reports hidden gets no frame; the paint that shows it again draws one. What this
    // frame would have changed is then missing from the target, so the next frame is drawn whole.
    if (renderTarget->CheckWindowState() & D2D1_WINDOW_STATE_OCCLUDED) {
        frameKept = false;
        return status;
    }
    const FramePlan plan =
        planFrame({drawX, drawY, drawWidth, drawHeight, exactScale, board.tilesWide * kTilePx,
                   board.tilesHigh * kTilePx, boardBitmap != nullptr, linearScale != nullptr,
                   blurEffect != nullptr && deviceContext != nullptr, glow, glowCopy != nullptr});
    if (plan.path == FramePath::Skip) return status;
    const bool glowCopyCovers = plan.drawGlowCopy && updateGlowCopy(glowCopy);

    // A glow spreads over the whole board, so a glow frame is always drawn whole.
    if (plan.drawGlow || plan.drawGlowCopy) clip = nullptr;
    renderTarget->BeginDraw();
    // Clearing and drawing both stay inside the clip, so everything else keeps the kept frame's pixels.
    if (clip)
        renderTarget->PushAxisAlignedClip(
            D2D1::RectF(static_cast<float>(clip->left), static_cast<float>(clip->top),
                        static_cast<float>(clip->right), static_cast<float>(clip->bottom)),
            D2D1_ANTIALIAS_MODE_ALIASED);
    renderTarget->Clear(D2D1::ColorF(0.0f, 0.0f, 0.0f, 1.0f));
    if (plan.path == FramePath::TwoStage) {
        nearestScale->SetInput(0, boardBitmap, TRUE);
        setProperty(nearestScale, kScalePropScale,
                    D2D1::Vector2F(static_cast<float>(plan.k), static_cast<float>(plan.k)));
        setProperty(linearScale, kScalePropScale, D2D1::Vector2F(plan.linearScaleX, plan.linearScaleY));
        const D2D1_POINT_2F offset = D2D1::Point2F(static_cast<float>(drawX), static_cast<float>(drawY));
        drawEffect(deviceContext, linearScale, &offset);
    } else if (glowCopyCovers) {
        drawBoardUnderGlowCopy(renderTarget, boardBitmap,
                               D2D1::RectF(plan.destLeft, plan.destTop, plan.destRight, plan.destBottom));
    } else {
        renderTarget->DrawBitmap(boardBitmap,
                                 D2D1::RectF(plan.destLeft, plan.destTop, plan.destRight, plan.destBottom),
                                 1.0f, D2D1_BITMAP_INTERPOLATION_MODE_NEAREST_NEIGHBOR, nullptr);
    }
    if (plan.drawGlow) {
        deviceContext->SetTransform(D2D1::Matrix3x2F(plan.glowScaleX, 0.0f, 0.0f, plan.glowScaleY,
                                                     static_cast<float>(drawX), static_cast<float>(drawY)));
        blurEffect->SetInput(0, boardBitmap, TRUE);
        drawEffect(deviceContext, blurEffect, nullptr);
        deviceContext->SetTransform(D2D1::Matrix3x2F::Identity());
    }
    if (plan.drawGlowCopy)
        drawGlowCopy(renderTarget, glowCopy, static_cast<float>(drawX), static_cast<float>(drawY),
                     plan.glowScaleX, plan.glowScaleY);
    // Inside the clip too: a partial frame over the cursor's cell draws its outline again.
    drawCursor(*this);
    if (clip) renderTarget->PopAxisAlignedClip();
    status = renderTarget->EndDraw();
    if (!clip && SUCCEEDED(status)) frameKept = true;
    // The state a frame ends in is reported once by the next check, whatever the window does meanwhile;
    // taking it here leaves the check before the next frame with the window's state at that time.
    renderTarget->CheckWindowState();
    if (status == kRecreateTarget) {
        discardDeviceResources();
        return S_OK;
    }
    return status;
}

void copySheetCell(int destX, int destY, int sheetX, int sheetY, TileLook look) {
    // Without either bitmap the copy is skipped; the next board bitmap is redrawn whole anyway.
    ID2D1Bitmap* sheet = theApp ? theApp->tileSheets[look.index()] : nullptr;
    if (!sheet || !theApp->boardBitmap) return;
    const D2D1_POINT_2U dest = D2D1::Point2U(static_cast<UINT32>(destX), static_cast<UINT32>(destY));
    const D2D1_RECT_U source =
        D2D1::RectU(static_cast<UINT32>(sheetX), static_cast<UINT32>(sheetY),
                    static_cast<UINT32>(sheetX + kTilePx), static_cast<UINT32>(sheetY + kTilePx));
    theApp->boardBitmap->CopyFromBitmap(&dest, sheet, &source);
}
