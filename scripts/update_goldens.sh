#!/usr/bin/env bash
# Rewrites the golden pictures of the generated screens (gui/engine/tests/golden/*.png) from
# what the engine draws now. Run it only when a change of the pictures is intended (a scene
# description, the render pass or the copy engine changed on purpose); look at every picture
# it wrote before committing them: the tests compare against them pixel by pixel.
#   scripts/update_goldens.sh          uses the test build (scripts/test.sh makes it)
set -euo pipefail
cd "$(dirname "$0")/.."
build=build/test
[ -x "$build/tests/gui_engine_tests" ] || { echo "update_goldens: build the tests first (scripts/test.sh)" >&2; exit 1; }
cmake --build "$build" --target gui_engine_tests camera_scenarios >/dev/null
for case in Render.TheBootScreenShowsTheClearColourInsideTheBackgroundFrame Render.ColourBarsFillTheScreen \
            Render.ACheckerWithTransparentSquaresShowsTheClearColour \
            Render.ARecordingScreenOfCellsTextsAndBitmapsIsComposedInItsLayer \
            Movie2D.AMovieOfAScenarioShowsItsRectangleWhereItIsPlaced \
            Movie2D.TextsAndBitmapsSetThroughTheObjectApiReachThePanel; do
  CAMERA_UPDATE_GOLDENS=1 "$build/tests/gui_engine_tests" --gtest_filter="$case" | grep '^wrote ' || {
    echo "update_goldens: $case wrote nothing" >&2
    exit 1
  }
done
echo "update_goldens: now look at gui/engine/tests/golden/*.png and commit them with the change"
