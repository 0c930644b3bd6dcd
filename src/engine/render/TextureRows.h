// Where a texture keeps the frame shown last, row by row, and which rows it takes again for the
// next frame. The texture is a ring of the frame's rows: when the frame's pixels moved down or up
// by whole rows (the camera lifting over the tower), where the ring starts moves with them and
// only the rows the move does not explain go up again. Uploads are the changed rectangles, or
// bands of whole rows, each one contiguous run of the frame's memory, for a texture that cannot
// take a rectangle out of a wider image (WebGL 1).
#pragma once

#include <SDL.h>

#include <vector>

namespace engine {

struct RowBand {
  int y = 0;
  int h = 0;
};

// The bands, top to bottom, that cover every row any of `changed` reaches in a frame `height`
// rows high (rows outside it dropped); overlapping or touching bands are merged.
std::vector<RowBand> RowBandsToUpload(const std::vector<SDL_Rect>& changed, int height);

class TextureRows {
 public:
  // `h` rows of the frame from row `frameY` are (or go to) the texture's rows from `textureY`,
  // columns `x` to `x + w`.
  struct Span {
    int frameY = 0;
    int textureY = 0;
    int h = 0;
    int x = 0;
    int w = 0;
  };

  // A texture of a frame `width` x `height`, holding it from its row 0: the whole frame goes up.
  void Reset(int width, int height);
  int Height() const { return height_; }
  // The frame's pixels moved down by `dy` rows (up when negative); the rows that uncovers are
  // among the next changes.
  void Scroll(int dy);
  // The uploads that make the texture the frame whose `changed` rectangles differ from it (after
  // any Scroll): the rectangles, or with `wholeRows` the bands of rows they reach.
  std::vector<Span> Uploads(const std::vector<SDL_Rect>& changed, bool wholeRows) const;
  // The texture's rows that show the frame, top to bottom: one span, or two when the ring wraps.
  std::vector<Span> Shown() const;

 private:
  // Frame rows [y, y + h), columns [x, x + w), as spans of the texture, split where the ring
  // wraps.
  void AddSpans(int y, int h, int x, int w, std::vector<Span>& out) const;

  int width_ = 0;
  int height_ = 0;
  int start_ = 0;  // the texture row holding the frame's row 0
};

}  // namespace engine
