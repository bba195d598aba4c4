// Scenario commands and expectations on the engine's components:
//
//     enable OBJECT TYPE true|false              enables or disables the first TYPE on OBJECT
//     expect component OBJECT TYPE true|false    OBJECT carries a TYPE (one not being removed), or not
//     expect particles OBJECT MIN [MAX]          the ParticleEffect on OBJECT has MIN to MAX particles
//                                                alive (MIN or more without MAX)
//     expect drawqueue OBJECT VALUE              the draw-order value of the material of OBJECT's
//                                                renderer (Renderer::sharedMaterial, as it is drawn)
#pragma once

class ScenarioRunner;

void registerComponentCommands(ScenarioRunner& runner);
