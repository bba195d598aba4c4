// LayoutCheck: the rules every screen a player can reach keeps at every screen size a phone may have.
// `shoreline check` loads each scene of the build list, puts it in each panel state a player can reach
// (a level: its gameplay, pause, game-over, level-clear and loading panels; the hub: its main screen with
// BUY and with DRIVE, the level pages, the store and the loading screen), lays it out at each of
// `layoutSizes` and applies the rules to the widgets of the screen overlay:
//
// - text: the laid-out glyphs of a text stay inside its rectangle and on the screen;
// - overlap: two widgets a finger can reach (the hit test finds them at their centre) do not overlap,
//   unless one holds the other (a page inside its scroller);
// - off screen: a reachable widget lies wholly on the screen;
// - touch target: a reachable widget is at least 44 x 44 points, a point being a reference pixel of a
//   1280 x 720 canvas scaled to the screen (width and height blended half and half, as the canvases do);
// - contrast: a text stands out at least 4.5 : 1 (WCAG 2.1 relative luminance) from what is drawn behind
//   it: the images under its glyphs, blended over the 3D view, which is taken once as white and once as
//   black, so that text straight over the world needs a backing of its own.
//
// Each finding is one line in the loader's form, with the state and the size:
//
//     scenes/levels/Level1.json: /LevelHud/Pause/Restart: overlap: with /LevelHud/Pause/ShareFacebook (pause
//     at 780x360)
//
//     std::vector<std::string> problems;
//     checkLayoutNow(engine, "test.json", "as loaded", problems);   // the screen as it is now
//     checkSceneLayout(engine, "scenes/MainMenu.json", problems);      // every state, every size
#pragma once

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <string>
#include <vector>

class Engine;

/** The screen sizes every screen is laid out at: small and large phones, a tablet, desktop screens. */
inline constexpr glm::ivec2 layoutSizes[] = {{780, 360},   {844, 390},  {1280, 720},
                                             {2340, 1080}, {1024, 768}, {3840, 2160}};

/** The smallest touch target, in points. */
inline constexpr float minTouchPoints = 44.0f;
/** The least contrast of text against what is behind it. */
inline constexpr float minContrast = 4.5f;

/**
 * Applies the rules to the widgets of the running scene as they are laid out now; each finding is a line
 * of `problems` naming `file`, the object's path and the rule, with `state` and the screen size. Returns
 * the number of findings.
 */
int checkLayoutNow(Engine& engine, const std::string& file, const std::string& state,
                   std::vector<std::string>& problems);

/**
 * Puts the running scene (loaded, one frame run) in each state a player can reach and checks it at every
 * size of `layoutSizes`; the screen size is set back afterwards. Returns the number of findings.
 */
int checkSceneLayout(Engine& engine, const std::string& file, std::vector<std::string>& problems);

/**
 * Loads every scene of the build list in turn and checks its layout as checkSceneLayout does. A finding
 * that several scenes share (a prefab's fault) is one line, for the first scene, saying how many more have
 * it. Returns the number of lines added.
 */
int checkBuildListLayout(Engine& engine, std::vector<std::string>& problems);

/** The WCAG 2.1 contrast ratio of two opaque colours (linear 0 ... 1 sRGB components). */
float contrastRatio(const glm::vec3& a, const glm::vec3& b);
