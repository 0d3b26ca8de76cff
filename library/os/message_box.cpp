/*
 * Lays out, paints and runs a modal message box without a toolkit. The layout step is plain
 * arithmetic on the text and the screen size, and the painting and the hit test both work from its
 * result, so the button is clicked where it is drawn. The box is painted once into a pixel buffer
 * and uploaded to a texture, which is shown again whenever the window is exposed. A local event
 * loop then holds the calling thread until the box is dismissed.
 */
#include "library/os/message_box.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>

#include "library/os/cell_fonts.h"

namespace vrel {

namespace {

// Colours are ARGB with full alpha, matching the texture format in run_message_box.
constexpr uint32_t PAPER = 0xFFE8E8E8u;
constexpr uint32_t INK = 0xFF000000u;
constexpr uint32_t CAPTION_PAPER = 0xFF602020u;
constexpr uint32_t CAPTION_INK = 0xFFFFFFFFu;
constexpr uint32_t BUTTON_PAPER = 0xFFC8C8C8u;

// Breaks one paragraph into lines of at most `columns` characters.
void break_paragraph(const std::string& paragraph, std::size_t columns,
                     std::vector<std::string>& lines) {
  // The line being filled; it is carried from word to word and pushed when the next one does not
  // fit.
  std::string line;
  std::size_t at = 0;
  while (at < paragraph.size()) {
    const std::size_t blank = paragraph.find(' ', at);
    std::string word = paragraph.substr(at, blank == std::string::npos ? std::string::npos : blank - at);
    // Steps over one blank. A run of blanks yields empty words, which add nothing, so the run
    // shrinks to a single blank.
    at = blank == std::string::npos ? paragraph.size() : blank + 1;
    while (!word.empty()) {
      // A line in use also needs a joining blank: with 10 columns and "hello" on it, 10 - 6 leaves
      // room for 4. The min keeps a full line at 0 instead of wrapping below zero.
      const std::size_t room = line.empty() ? columns : columns - std::min(columns, line.size() + 1);
      if (word.size() <= room) {
        line += (line.empty() ? "" : " ") + word;
        word.clear();
      } else if (line.empty()) {
        // With 8 columns, a word of 20 gives two lines of 8, and the last 4 characters start a
        // line that later words may join.
        line = word.substr(0, columns);  // a word longer than the line
        word.erase(0, columns);
        lines.push_back(line);
        line.clear();
      } else {
        // The word is kept and tried again on the empty line.
        lines.push_back(line);
        line.clear();
      }
    }
  }
  // Pushed even when empty, so every paragraph gives at least one line. Blank lines in the text
  // survive, and the caption's first line exists.
  lines.push_back(line);
}

// Does no clipping: the rectangle must lie inside the buffer. The pitch is in pixels, not bytes.
void fill(std::vector<uint32_t>& pixels, int pitch, int x, int y, int w, int h, uint32_t colour) {
  for (int row = y; row < y + h; ++row)
    std::fill_n(pixels.begin() + row * pitch + x, w, colour);
}

void draw_text(std::vector<uint32_t>& pixels, int pitch, int x, int y, const std::string& text,
               uint32_t colour) {
  for (const char c : text) {
    // The font is indexed for codes 0 to 127 only; a UTF-8 character beyond them shows one '?' per
    // byte.
    const auto code = static_cast<unsigned char>(c) < 128 ? static_cast<unsigned char>(c) : '?';
    // Nine bytes per character, one per row, with the leftmost dot in the top bit.
    const uint8_t* rows = character_cells_5x9.data() + code * 9;
    for (int row = 0; row < 9; ++row)
      for (int column = 0; column < 5; ++column)
        if (rows[row] & (0x80 >> column))
          fill(pixels, pitch, x + column * MESSAGE_BOX_SCALE, y + row * MESSAGE_BOX_SCALE,
               MESSAGE_BOX_SCALE, MESSAGE_BOX_SCALE, colour);
    x += MESSAGE_BOX_CELL_WIDTH;
  }
}

// Later fills cover earlier ones, so the frame comes last; the caption bar would otherwise paint
// over its sides.
void draw_box(const MessageBoxLayout& box, std::vector<uint32_t>& pixels) {
  const int pitch = box.width;
  pixels.assign(static_cast<std::size_t>(box.width) * box.height, PAPER);
  const int text_x = MESSAGE_BOX_MARGIN;
  int y = MESSAGE_BOX_MARGIN / 2;
  fill(pixels, pitch, 0, 0, box.width, MESSAGE_BOX_CELL_HEIGHT + MESSAGE_BOX_MARGIN, CAPTION_PAPER);
  draw_text(pixels, pitch, text_x, y + 2, box.lines[0], CAPTION_INK);
  // Body text starts at 20 + 16 + 8 = 44, 8 pixels below the caption bar.
  y = MESSAGE_BOX_CELL_HEIGHT + MESSAGE_BOX_MARGIN + MESSAGE_BOX_MARGIN / 2;
  for (std::size_t i = 1; i < box.lines.size(); ++i, y += MESSAGE_BOX_CELL_HEIGHT)
    draw_text(pixels, pitch, text_x, y, box.lines[i], INK);
  fill(pixels, pitch, box.button_x, box.button_y, MESSAGE_BOX_BUTTON_WIDTH,
       MESSAGE_BOX_BUTTON_HEIGHT, INK);
  // Inset by one pixel, leaving the ink beneath as the button's border.
  fill(pixels, pitch, box.button_x + 1, box.button_y + 1, MESSAGE_BOX_BUTTON_WIDTH - 2,
       MESSAGE_BOX_BUTTON_HEIGHT - 2, BUTTON_PAPER);
  draw_text(pixels, pitch, box.button_x + (MESSAGE_BOX_BUTTON_WIDTH - 2 * MESSAGE_BOX_CELL_WIDTH) / 2,
            box.button_y + (MESSAGE_BOX_BUTTON_HEIGHT - 9 * MESSAGE_BOX_SCALE) / 2, "OK", INK);
  // A 1-pixel frame, for a screen without a window manager to draw one.
  fill(pixels, pitch, 0, box.height - 1, box.width, 1, INK);
  fill(pixels, pitch, 0, 0, 1, box.height, INK);
  fill(pixels, pitch, box.width - 1, 0, 1, box.height, INK);
}

bool on_button(const MessageBoxLayout& box, int x, int y) {
  // The right and bottom edges are exclusive, matching the pixels that fill covers.
  return x >= box.button_x && x < box.button_x + MESSAGE_BOX_BUTTON_WIDTH && y >= box.button_y &&
         y < box.button_y + MESSAGE_BOX_BUTTON_HEIGHT;
}

}  // namespace

MessageBoxLayout lay_out_message_box(const char* text, const char* caption, int screen_width,
                                     int screen_height) {
  MessageBoxLayout box;
  // Nine tenths of the screen. On 1024 by 768 that is 921 by 691, giving 74 columns, cut to 72,
  // and (691 - 112) / 20 = 28 lines of text.
  const int usable_width = std::max(screen_width * 9 / 10, 200);
  const int usable_height = std::max(screen_height * 9 / 10, 150);
  const auto columns = static_cast<std::size_t>(std::clamp(
      (usable_width - 2 * MESSAGE_BOX_MARGIN) / MESSAGE_BOX_CELL_WIDTH, 8, MESSAGE_BOX_MAX_COLUMNS));
  const int fixed_height = MESSAGE_BOX_CELL_HEIGHT + 3 * MESSAGE_BOX_MARGIN +
                           MESSAGE_BOX_BUTTON_HEIGHT + MESSAGE_BOX_MARGIN;
  const auto max_lines = static_cast<std::size_t>(
      std::max((usable_height - fixed_height) / MESSAGE_BOX_CELL_HEIGHT, 1));

  std::vector<std::string> caption_lines;
  break_paragraph(caption ? caption : "", columns, caption_lines);
  // Only the caption's first line is kept; the rest is dropped without dots.
  box.lines.push_back(caption_lines[0]);
  std::vector<std::string> body;
  const std::string all = text ? text : "";
  std::size_t at = 0;
  // Each newline ends a paragraph, so "a\n\nb" gives three lines with the middle one empty.
  for (;;) {
    const std::size_t end = all.find('\n', at);
    break_paragraph(all.substr(at, end == std::string::npos ? std::string::npos : end - at),
                    columns, body);
    if (end == std::string::npos) break;
    at = end + 1;
  }
  if (body.size() > max_lines) {
    body.resize(max_lines);
    std::string& last = body.back();
    // Makes room for the dots within the column limit. There are at least 8 columns, so the
    // subtraction cannot wrap.
    last = last.substr(0, std::min(last.size(), columns - 3)) + "...";
  }
  box.lines.insert(box.lines.end(), body.begin(), body.end());

  std::size_t widest = 0;
  for (const std::string& line : box.lines) widest = std::max(widest, line.size());
  // The caption is among the lines measured, and the button sets the least width.
  box.width = std::max(static_cast<int>(widest) * MESSAGE_BOX_CELL_WIDTH + 2 * MESSAGE_BOX_MARGIN,
                       MESSAGE_BOX_BUTTON_WIDTH + 2 * MESSAGE_BOX_MARGIN);
  box.height = fixed_height + static_cast<int>(body.size()) * MESSAGE_BOX_CELL_HEIGHT;
  box.button_x = (box.width - MESSAGE_BOX_BUTTON_WIDTH) / 2;
  box.button_y = box.height - MESSAGE_BOX_MARGIN - MESSAGE_BOX_BUTTON_HEIGHT;
  // A box larger than a tiny screen starts at its edge, keeping the caption in view.
  box.x = std::max((screen_width - box.width) / 2, 0);
  box.y = std::max((screen_height - box.height) / 2, 0);
  return box;
}

bool message_box_dismiss_key(int32_t sdl_keycode) {
  return sdl_keycode == SDLK_RETURN || sdl_keycode == SDLK_KP_ENTER ||
         sdl_keycode == SDLK_RETURN2 || sdl_keycode == SDLK_ESCAPE;
}

void run_message_box(const char* text, const char* caption) {
  // These bounds stand if the display's own cannot be read.
  SDL_Rect screen{0, 0, 1024, 768};
  SDL_GetDisplayBounds(0, &screen);
  const MessageBoxLayout box = lay_out_message_box(text, caption, screen.w, screen.h);
  SDL_Window* window =
      SDL_CreateWindow(caption ? caption : "", screen.x + box.x, screen.y + box.y, box.width,
                       box.height, SDL_WINDOW_ALWAYS_ON_TOP | SDL_WINDOW_SKIP_TASKBAR);
  if (!window) return;
  SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
  // Without a renderer or texture the box stays unpainted, but the loop below still runs and can
  // be dismissed.
  SDL_Texture* texture =
      renderer ? SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC,
                                   box.width, box.height)
               : nullptr;
  std::vector<uint32_t> pixels;
  draw_box(box, pixels);
  if (texture) SDL_UpdateTexture(texture, nullptr, pixels.data(), box.width * 4);
  const auto present = [&] {
    if (!texture) return;
    SDL_RenderCopy(renderer, texture, nullptr, nullptr);
    SDL_RenderPresent(renderer);
  };
  SDL_ShowWindow(window);
  SDL_RaiseWindow(window);
  // Keys go to the box at once, not after a click.
  SDL_SetWindowInputFocus(window);
  present();
  const Uint32 id = SDL_GetWindowID(window);
  bool done = false;
  // True while a left press that began on OK is held. Release must also fall on the button, so
  // dragging off it cancels the click.
  bool button_down = false;
  while (!done) {
    SDL_Event event;
    if (!SDL_WaitEventTimeout(&event, 100)) continue;
    switch (event.type) {
      case SDL_KEYDOWN:
        if (message_box_dismiss_key(event.key.keysym.sym)) done = true;
        break;
      case SDL_MOUSEBUTTONDOWN:
        if (event.button.windowID == id && event.button.button == SDL_BUTTON_LEFT)
          button_down = on_button(box, event.button.x, event.button.y);
        break;
      case SDL_MOUSEBUTTONUP:
        if (event.button.windowID == id && button_down && on_button(box, event.button.x, event.button.y))
          done = true;
        button_down = false;
        break;
      case SDL_WINDOWEVENT:
        if (event.window.windowID != id) break;
        if (event.window.event == SDL_WINDOWEVENT_CLOSE) done = true;
        if (event.window.event == SDL_WINDOWEVENT_EXPOSED) present();
        // Asks again once the window is really shown, as a request made earlier may not have taken
        // effect.
        if (event.window.event == SDL_WINDOWEVENT_SHOWN) SDL_SetWindowInputFocus(window);
        break;
      default:
        break;
    }
  }
  // Released in reverse order of creation: the texture belongs to the renderer, and the renderer
  // to the window.
  if (texture) SDL_DestroyTexture(texture);
  if (renderer) SDL_DestroyRenderer(renderer);
  SDL_DestroyWindow(window);
}

}  // namespace vrel
