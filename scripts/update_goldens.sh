#!/usr/bin/env bash
# Rewrites the golden pictures of the generated screens (gui/engine/tests/golden/*.png,
# app/ui/tests/golden/*.png and main/tests/golden/*.png) from what the engine draws now. Run it only when a change of the pictures is intended (a scene
# description, the render pass or the copy engine changed on purpose); look at every picture
# it wrote before committing them: the tests compare against them pixel by pixel.
#   scripts/update_goldens.sh          uses the test build (scripts/test.sh makes it)
set -euo pipefail
cd "$(dirname "$0")/.."
build=build/test
[ -x "$build/tests/gui_engine_tests" ] || { echo "update_goldens: build the tests first (scripts/test.sh)" >&2; exit 1; }
cmake --build "$build" --target gui_engine_tests app_ui_tests camera_main_tests camera_scenarios >/dev/null
for entry in gui_engine_tests:Render.TheBootScreenShowsTheClearColourInsideTheBackgroundFrame \
             gui_engine_tests:Render.ColourBarsFillTheScreen \
             gui_engine_tests:Render.ACheckerWithTransparentSquaresShowsTheClearColour \
             gui_engine_tests:Render.ARecordingScreenOfCellsTextsAndBitmapsIsComposedInItsLayer \
             gui_engine_tests:Movie2D.AMovieOfAScenarioShowsItsRectangleWhereItIsPlaced \
             gui_engine_tests:Movie2D.TextsAndBitmapsSetThroughTheObjectApiReachThePanel \
             app_ui_tests:OsdGolden.TheRecordingScreenShowsItsValuesTimeRemainingShotsAndHistogram \
             app_ui_tests:OsdGolden.ADialogShowsItsMessageAndItsCancelAndOkKeys \
             camera_main_tests:RecScreen.TheShutterKeysTakeAPictureAndTheScreenShowsTheShootingInformation \
             camera_main_tests:PlayScreens.ThePlayKeyOnAnEmptyCardsDialogReturnsToShooting \
             camera_main_tests:PlayScreens.TheNoCardDialogOfTheSecondDriveNamesTheSecondSlot \
             camera_main_tests:PlayScreens.TheDisplayKeyStepsTheDisplayTypesAndABatteryChangeRedraws \
             camera_main_tests:PlayScreens.TheHistogramPageDrawsTheGraphsAndTheShootingDataOfThePicture \
             camera_main_tests:RecScreen.WithoutACardTheScreenWarnsThatNoPictureIsSaved \
             camera_main_tests:RecScreen.TheEvKeyInTheLiveViewRaisesTheExposureCompensation \
             camera_main_tests:RecScreen.FnInTheLiveViewOpensTheHelpGuideOfTheModeDial \
             camera_main_tests:RecScreen.TheSwitchToLiveViewThenTheMovieKeyRecordsAMovieUntilPressedAgain \
             camera_main_tests:RecScreen.TheMovieKeyWithoutACardSaysSo \
             camera_main_tests:RecScreen.TheHistogramDisplayShowsTheInformationAndTheHistogram \
             camera_main_tests:RecScreen.TheFinderShowsTheShotsThatFitOnTheCard \
             camera_main_tests:RecScreen.TheLvButtonOpensTheDirectLiveViewAndTheHalfPressLeavesIt \
             camera_main_tests:RecScreen.TheModeDialShowsTheGuideOfTheNewModeUntilAKeyErasesIt \
             camera_main_tests:RecScreen.TheLiveViewFramesTheRecordedAreaAndTheFlexibleSpot \
             camera_main_tests:RecScreen.TheHalfPressShowsThePointInFocus \
             camera_main_tests:RecScreen.TheGrinTriggerShowsItsGaugeAndTheSweepPanoramaItsDirection \
             camera_main_tests:RecScreen.TheSweepPanoramaShowsItsProgressThenStitches \
             camera_main_tests:RecScreen.TheFinderShowsTheStabiliserTheMeteredDifferenceAndTheLiveViewTheFlashCompensation \
             camera_main_tests:MovieIndicators.AnMp4MovieWithoutSoundShowsItsFormatSizeSoundAndTimeLeft \
             camera_main_tests:SettingsScreen.WhiteBalanceWritesEveryMoveAndMenuRestoresIt \
             camera_main_tests:SettingsScreen.IsoWrapsAndMenuRestoresIt \
             camera_main_tests:SettingsScreen.TheFunctionMenuStepsTheDriveModeWithTheDial \
             camera_main_tests:CustomWb.AShotRunsTheScreenToItsResultAndSetReturnsToRecording \
             camera_main_tests:CustomWb.MenuBeforeTheShotReturnsToTheWhiteBalanceScreen \
             camera_main_tests:DateTime.TheConfirmedDateDatesTheNextShot \
             camera_main_tests:DateTime.TheAreaScreenWritesTheZoneOnItsConfirmation \
             camera_main_tests:SettingsAllImages.DeleteAllInTheFolderEmptiesItAndReturnsToPlayback \
             camera_main_tests:SettingsAllImages.ReleasingAllProtectionsClearsTheReadOnlyAttributes \
             camera_main_tests:SettingsAllImages.TheSlideshowScreenShowsItsInterval \
             camera_main_tests:SettingsAllImages.TheIndexScreenOpensThePlaybackIndex \
             camera_main_tests:SettingsScreen.TheDriveModeOpensTheSelfTimersDelays \
             camera_main_tests:SettingsScreen.TheMoodStyleAdjustsTheContrastOfTheStyle \
             camera_main_tests:SettingsScreen.TheBrightnessLevelScaleMovesWithEachWrittenLevel \
             camera_main_tests:SettingsScreen.TheCentreKeyOpensTheQuickFunctionWithItsGuide \
             camera_main_tests:SettingsIsoKey.TheIsoKeyOpensTheIsoScreen \
             camera_main_tests:SettingsScreen.ExposureModeWritesTheModeAndMenuReturnsToTheMenu \
             camera_main_tests:SettingsScreen.TheWhiteBalanceShiftTemperatureAndFilterStopAtTheirEnds \
             camera_main_tests:SettingsScreen.AStoredBrightnessLevelOfThreeShowsAsZero \
             camera_main_tests:SettingsAllImages.TheViewChangeRefusesMoviesWhileRecording \
             camera_main_tests:DateTime.AZoneOutsideTheListStartsOnTheFirstAndLeftWrapsToTheLast \
             camera_main_tests:Mode.AfterAnInCameraFormatTheShotsLeftAreThoseOfTheCardWithItsIndexFiles \
             camera_main_tests:Capture.ACardWithRoomForThreeShotsCountsThreeTwoOneThenFullAndRefusesTheFourth \
             camera_main_tests:CardFormats.ACardInEitherSlotIsTheMediumItsScreensFormatAndShotsFollow \
             camera_main_tests:InterruptedRecording.ACutBeforeItsFirstEntryPointsIsKeptFromItsStreamAtTheNextPowerOn \
             camera_main_tests:AvchdSlideshow.ItPlaysTheAvchdMoviesOnceInRecordingOrder \
             camera_main_tests:Capture.ASweepPanoramaIsStitchedAtItsSizeAndAFailedOneSaysSo \
             camera_main_tests:Found.EveryWakeAfterAMoviesCardWasPulledShowsTheShootingScreen \
             camera_main_tests:Menu.TheCardSpaceBoxShowsTheShotsTheMovieTimeAndTheModesIcons \
             camera_main_tests:MovieRecording.AStartTheCoreRefusesAsMediaFullSaysTheCardIsFull \
             camera_main_tests:MovieRecording.TheMovieKeyOnAFilledCardSaysItIsFullAndWritesNothing \
             camera_main_tests:MovieRecording.TheMovieKeyOnAnAvchdCardWithoutItsDatabaseSaysTheDatabaseIsDamaged \
             camera_main_tests:PlayScreens.MoviePlayOnACardWithoutMoviesSaysSoAndThePlayKeyLeaves \
             camera_main_tests:PlayScreens.TheMenusFolderViewJumpsOverAnEmptyFolderAndSetOpensTheFoldersIndex \
             camera_main_tests:RecScreen.TheFinderGraphicDisplayPlacesTheShutterSpeedAndTheApertureOnTheirScales \
             camera_main_tests:Zoom.APictureTooSmallToMagnifySaysSoAndThePictureComesBack \
             camera_main_tests:DateTime.TheFirstStartAsksForTheAreaAndTheDateAndWritesTheZone; do
  program=${entry%%:*}
  case=${entry#*:}
  CAMERA_UPDATE_GOLDENS=1 "$build/tests/$program" --gtest_filter="$case" | grep '^wrote ' || {
    echo "update_goldens: $case wrote nothing" >&2
    exit 1
  }
done
echo "update_goldens: now look at gui/engine/tests/golden/*.png, app/ui/tests/golden/*.png and main/tests/golden/*.png and commit them with the change"
