/*
 * Checks isCpuRasteriser against a table of GL renderer strings, some from CPU rasterisers and
 * some from graphics cards.
 */
#include "platform/sdl/WindowRenderer.h"

#include <gtest/gtest.h>

namespace fw {
namespace {

TEST(WindowRenderer, OnlyCpuRasterisersAreTakenForSoftware) {
    // The AMD row mentions LLVM too, so that word alone must not count as software; nor may an
    // empty string.
    struct Case {
        const char* glRenderer;
        bool cpu;
    } cases[] = {
        {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
        {"softpipe", true},
        {"Software Rasterizer", true},
        {"SWR (LLVM 11.0.1, 256 bits)", true},
        {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
        {"AMD Radeon RX 580 Series (polaris10, LLVM 15.0.6, DRM 3.49, 6.1.0-13-amd64)", false},
        {"NVIDIA GeForce GTX 1060 6GB/PCIe/SSE2", false},
        {"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(isCpuRasteriser(c.glRenderer), c.cpu) << c.glRenderer;
}

}  // namespace
}  // namespace fw
