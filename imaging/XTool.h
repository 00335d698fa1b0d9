#pragma once

#include <cstdint>

class XPreview;

// A mouse tool: turns the mouse events of a preview into actions on it and
// names the cursor to show. Positions are in view coordinates.
class XTool {
  public:
    explicit XTool(bool constrain);
    XTool(const XTool&) = delete;
    XTool& operator=(const XTool&) = delete;
    virtual ~XTool();

    // The cursor resource id to show; 0 means none of its own.
    virtual int32_t CursorId();
    // True when the tool cannot act at all and shows the inactive cursor.
    virtual bool IsInactive();
    // The pointer moved with no button held.
    virtual void Hover(int32_t x, int32_t y);
    // The button went down with this tool.
    virtual void Press(int32_t x, int32_t y);
    // The pointer moved while the button is held.
    virtual void Drag(int32_t x, int32_t y);
    // The button went up.
    virtual void Release(int32_t x, int32_t y);
    // Restricts a drag to the axis it has moved further along since the press.
    virtual void Constrain(int32_t& x, int32_t& y);

    // Entry points used by the preview's mouse dispatch; bit 0 of flags is Shift.
    void OnPress(int32_t x, int32_t y);
    void OnMove(int32_t x, int32_t y, int32_t flags);
    void OnRelease(int32_t x, int32_t y, int32_t flags);
    // The cursor to show now: the inactive-tool cursor or CursorId.
    int32_t CursorFor();

    // The cursor id shown for an inactive tool, shared by the whole process
    // (0 until the application sets it).
    static void SetInactiveCursor(int32_t id);
    static int32_t InactiveCursor();

    bool IsPressed() const { return pressed; }
    XPreview* Preview() const { return preview; }

  protected:
    static constexpr int32_t kShiftFlag = 1;

    XPreview* preview = nullptr;  // not owned; set when the preview adopts the tool
    bool pressed = false;
    bool constrain;
    int32_t startX = 0;
    int32_t startY = 0;

  private:
    friend class XPreview;
    void ConstrainFor(int32_t flags, int32_t& x, int32_t& y);
};

// A tool that shows one cursor while idle and another while its button is held.
class XDragTool : public XTool {
  public:
    XDragTool(int32_t idleCursor, int32_t pressedCursor);
    ~XDragTool() override;

    int32_t CursorId() override;

  protected:
    int32_t idleCursor;
    int32_t pressedCursor;
};

// The hand: dragging pans the image so that it follows the pointer.
class XHandTool : public XDragTool {
  public:
    XHandTool(int32_t idleCursor, int32_t pressedCursor);
    ~XHandTool() override;

    void Press(int32_t x, int32_t y) override;
    void Drag(int32_t x, int32_t y) override;

  protected:
    int32_t pressScrollX = 0;
    int32_t pressScrollY = 0;
};

// A magnifier: a press zooms by one step of the zoom table at the pressed
// point, as long as the table goes further.
class XZoomTool : public XTool {
  public:
    XZoomTool(int32_t enabledCursor, int32_t disabledCursor);
    ~XZoomTool() override;

    int32_t CursorId() override;
    // Zooms the preview to step about (x, y) when CanZoom allows it.
    virtual void ZoomTo(int32_t step, int32_t x, int32_t y);
    // True while the preview's current step leaves room to zoom this way.
    virtual bool CanZoom();

  protected:
    int32_t enabledCursor;
    int32_t disabledCursor;
};

class XZoomInTool : public XZoomTool {
  public:
    XZoomInTool(int32_t enabledCursor, int32_t disabledCursor);
    ~XZoomInTool() override;

    void Press(int32_t x, int32_t y) override;
    bool CanZoom() override;
};

class XZoomOutTool : public XZoomTool {
  public:
    XZoomOutTool(int32_t enabledCursor, int32_t disabledCursor);
    ~XZoomOutTool() override;

    void Press(int32_t x, int32_t y) override;
    bool CanZoom() override;
};
