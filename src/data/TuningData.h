// The designer values of the stacking play in one table (assets/data/tuning.json): the
// character's body, jump and delays, the blocks' snap range, travel and waits, the coins and the
// camera. The scene applies them to the components it builds.
#pragma once

#include <string>

namespace game {

struct TuningData {
  struct Character {
    float jumpForce = 0;      // the upward impulse of a jump
    float mass = 0;           // of the body
    float gravityScale = 0;   // of the body
    float dropDelay = 0;      // seconds of shaking before the drop; taps count from then on
    float bodyOffDelay = 0;   // seconds from a strike until the body stops
    float strikeImpulse = 0;  // the sideways impulse of a strike
    float fallDepth = 0;      // block heights below the top block at which a fall ends the run
  };
  struct Blocks {
    float blockSnapRange = 0;      // the largest offset that still counts as a perfect landing
    float maxMovementLeft = 0;     // start x of a block moving right (below 0)
    float maxMovementRight = 0;    // start x of a block moving left (above 0)
    float continueSpawnDelay = 0;  // seconds after a continue before blocks come again
  };
  struct Coins {
    float threshold = 0;    // a block carries a coin when a draw from 0..10 reaches this
    float sinkSeconds = 0;  // the sink of a touched coin into its block
  };
  struct Camera {
    float liftSeconds = 0;  // the camera's rise by one block after a landing
  };
  Character character;
  Blocks blocks;
  Coins coins;
  Camera camera;
};

// Loads the table. Every field must be there, a finite number within its range; an unknown
// section or field is an error (a typo would otherwise leave a value unapplied). Throws DataError
// naming the file, the section and the field.
TuningData LoadTuningData(const std::string& path);

}  // namespace game
