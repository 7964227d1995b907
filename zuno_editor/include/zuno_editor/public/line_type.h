#pragma once

namespace zuno::editor {

/// The stroke pattern of lines, shapes and guide lines: solid, or dashed with a dash and a gap
/// length in canvas pixels.
struct LineType
{
    enum class Kind { Solid, Dashed };

    Kind kind = Kind::Solid;
    double dashLength = 0;
    double gapLength = 0;

    static constexpr LineType solid() { return {}; }
    /// Lines and shapes use 5 and 5; the guide lines 2 and 2.
    static constexpr LineType dashed(double dash = 5, double gap = 5)
    {
        return {Kind::Dashed, dash, gap};
    }

    constexpr bool isSolid() const { return kind == Kind::Solid; }
    constexpr bool isDashed() const { return kind == Kind::Dashed; }

    friend constexpr bool operator==(const LineType &, const LineType &) = default;
};

} // namespace zuno::editor
