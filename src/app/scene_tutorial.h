// The tutorial's overlay on the game screen: the aiming prompt, the skip button, the two info
// panels with the final "LET'S PLAY" button, the "GOOD JOB!" banner, and five pulsing, glowing target
// markers on the board. Everything starts hidden; the game controller shows it while a new player's
// first game runs.
#pragma once

namespace numivo {

class Engine;
class GameObject;
class GameManager;

// Builds the overlay "Tutorial" as the last child of the game screen (so it draws above the board
// and the launcher), the markers inside the board's Map object (so they share the cells' frame),
// and hands them all to the game controller.
// Builds the overlay; AddTutorialSprites must have run first (the scene does it before any screen).
void BuildTutorialOverlay(Engine& engine, GameObject* gameScreen, GameManager* gm);
// The panel, button and pill pictures the overlay shares with the other screens.
void AddTutorialSprites();

}  // namespace numivo
