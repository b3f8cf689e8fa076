// One simulation step of 50 character motors walking among 200 static boxes, reported per motor.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "bench/bench_random.h"
#include "platform/core/engine.h"
#include "platform/core/scene_object.h"
#include "platform/math/mathf.h"
#include "platform/motor/character_motor.h"
#include "platform/motor/motor_system.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics.h"
#include "platform/time/time.h"

namespace {

using namespace Korvane::Platform;

// Times the motor subsystem alone in a closed arena. MotorLevel boots the engine, builds floor,
// walls and boxes, drops the walkers in with random headings and runs a second of frames to settle
// them. BM_MotorStep then calls Simulate and the transform sync directly, so the rest of a frame
// stays out of the figure.
constexpr int kBoxes = 200;
constexpr int kMotors = 50;
constexpr float kHalfLevel = 50.f;

using Korvane::Bench::Lcg;

void Box(Vector3 center, Vector3 size) {
    SceneObject* o = SceneObject::Create("Box");
    o->transform().SetPosition(center);
    o->AddComponent<BoxCollider>()->size = size;
}

struct MotorLevel {
    std::vector<CharacterMotor*> motors;
    MotorLevel() {
        EngineConfig config;
        config.consoleLog = false;
        Engine::Create(std::move(config));
        Time::SetFixedDeltaTime(1.f / 60);
        // Centred half its height below zero, so the floor's top is at y = 0 and the boxes, 2 high
        // and centred at y = 1, stand on it.
        Box(Vector3(0.f, -0.5f, 0.f), Vector3(2 * kHalfLevel, 1.f, 2 * kHalfLevel));
        for (int side = 0; side < 4; ++side) {  // walls keep the walkers in
            // Sides 0 and 1 give the walls at x = +50 and -50, sides 2 and 3 those at z = +50 and
            // -50.
            const float s = side % 2 == 0 ? 1.f : -1.f;
            if (side < 2)
                Box(Vector3(s * kHalfLevel, 2.f, 0.f), Vector3(1.f, 4.f, 2 * kHalfLevel));
            else
                Box(Vector3(0.f, 2.f, s * kHalfLevel), Vector3(2 * kHalfLevel, 4.f, 1.f));
        }
        // One generator feeds boxes and then walkers, so changing kBoxes also moves every walker's
        // start.
        Lcg rng{4242u};
        for (int i = 0; i < kBoxes; ++i)
            Box(Vector3(rng.Next(-45, 45), 1.f, rng.Next(-45, 45)),
                Vector3(rng.Next(1, 3), 2.f, rng.Next(1, 3)));
        for (int i = 0; i < kMotors; ++i) {
            SceneObject* o = SceneObject::Create("Walker");
            // A start at y = 3 is above the box tops at y = 2.
            o->transform().SetPosition(Vector3(rng.Next(-45, 45), 3.f, rng.Next(-45, 45)));
            auto* motor = o->AddComponent<CharacterMotor>();
            const float a = rng.Next(0, 2 * Mathf::PI);
            motor->SetMovementDirection(Vector3(std::cos(a), 0.f, std::sin(a)));
            motors.push_back(motor);
        }
        Engine::Current().RunFrames(60, 1.f / 60);  // starts, lands everyone
    }
    ~MotorLevel() { Engine::Shutdown(); }
};

void BM_MotorStep(benchmark::State& state) {
    MotorLevel level;
    MotorSystem& system = Engine::Current().Subsystem<MotorSystem>();
    int step = 0;
    for (auto _ : state) {
        // A slow turn keeps every walker meeting walls and boxes at changing angles.
        if (++step % 30 == 0)
            for (std::size_t i = 0; i < level.motors.size(); ++i) {
                // Neighbouring walkers differ by 37 * 0.05 = 1.85 rad, so they do not all head the
                // same way; each turn adds 30 * 0.05 = 1.5 rad.
                const float a = static_cast<float>(step + static_cast<int>(i) * 37) * 0.05f;
                level.motors[i]->SetMovementDirection(Vector3(std::cos(a), 0.f, std::sin(a)));
            }
        system.Simulate(1.f / 60);
        Physics::SyncTransforms();  // the moved capsules reach the physics world, as before the next step
    }
    state.SetItemsProcessed(state.iterations() * kMotors);
    // Rate and invert together give time divided by count: 1000 steps in 0.5 s are 50000 motor
    // steps, shown as 10 us each.
    state.counters["s_per_motor"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * kMotors,
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert, benchmark::Counter::kIs1000);
}
BENCHMARK(BM_MotorStep)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
