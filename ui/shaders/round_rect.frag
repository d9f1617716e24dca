#version 440
// A rounded rectangle with an optional outline, anti-aliased over one pixel.
layout(location = 0) in vec2 qt_TexCoord0;
layout(location = 0) out vec4 fragColor;
layout(std140, binding = 0) uniform buf {
    mat4 qt_Matrix;
    float qt_Opacity;
    float _Width;
    float _Height;
    float _Radius;
    float _LineWidth;
    vec4 _Color;      // premultiplied, as Qt passes colours
    vec4 _LineColor;  // premultiplied
};

void main() {
    vec2 size = vec2(_Width, _Height);
    vec2 p = qt_TexCoord0 * size - 0.5 * size;
    float r = clamp(_Radius, 0.0, 0.5 * min(_Width, _Height));
    vec2 q = abs(p) - (0.5 * size - vec2(r));
    float d = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - r;  // < 0 inside
    float aa = max(fwidth(d), 1e-4);
    float inside = clamp(0.5 - d / aa, 0.0, 1.0);
    vec4 fill = _Color;
    if (_LineWidth > 0.0) {
        float inner = clamp(0.5 - (d + _LineWidth) / aa, 0.0, 1.0);
        fill = mix(_LineColor, _Color, inner);
    }
    fragColor = fill * inside * qt_Opacity;
}
