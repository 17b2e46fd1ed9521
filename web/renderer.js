// The page's renderer: draws one frame record (core.frame(): the view, the
// ball's passes, the ghost, the text and the overlay, everything that the
// module describes) with WebGL 2 the way the desktop draws it with the
// OpenGL 1.1 fixed pipeline; its meshes and its context are its own.
//
// - The scene: a per-vertex lighting shader that does what the fixed
//   pipeline does with one positional light at its default colours (white
//   diffuse, no ambient, no specular reaching the default material), the
//   global ambient light 0.2, no attenuation and one-sided lighting; colours
//   are interpolated across each primitive (Gouraud shading).
// - The floor: two quads, each split into two triangles, opaque, both
//   sides drawn. The ball: the solid sphere's triangle strips and the wire
//   sphere's line strips and loops, as the desktop's GLUT library builds
//   them, blended, once with front faces culled and once with back faces.
// - The text: glyph bitmaps read from the desktop's GLUT fonts, placed at
//   whole window pixels from the lower-left corner in the text colour,
//   over everything. A canvas larger than the desktop's window draws them,
//   and what is drawn over the scene, magnified (textScale): as the
//   desktop's window of the canvas's size divided by the scale shows them.

  const sceneVertexShader = `#version 300 es
precision highp float;
uniform mat4 projection;
uniform mat4 modelview;
uniform vec4 light_position;  // eye coordinates
uniform vec4 material;        // ambient and diffuse
in vec3 position;
in vec3 normal;
out vec4 colour;
const vec3 global_ambient = vec3(0.2);
void main() {
  vec4 eye = modelview * vec4(position, 1.0);
  // The modelview matrix is a rotation and a translation, so the normals
  // turn with its upper 3 by 3 part: no scaling, no normalization.
  vec3 n = mat3(modelview) * normal;
  vec3 to_light = normalize(light_position.xyz * eye.w - eye.xyz * light_position.w);
  float diffuse = max(dot(n, to_light), 0.0);
  vec3 lit = global_ambient * material.rgb + diffuse * material.rgb;
  colour = vec4(clamp(lit, 0.0, 1.0), material.a);
  gl_Position = projection * eye;
}`;
  const sceneFragmentShader = `#version 300 es
precision highp float;
in vec4 colour;
out vec4 fragment;
void main() { fragment = colour; }`;

  // Text: each glyph a rectangle of whole drawing-buffer pixels round its
  // box of window pixels; the fragment reads its bitmap texel by texel, at
  // the window pixel that the drawing-buffer pixel's centre lies in. The
  // scale is a fraction, worked out in integers, so that every pixel shows
  // the texel that it is meant to.
  const textVertexShader = `#version 300 es
precision highp float;
uniform vec2 buffer_size;
in vec2 corner;         // drawing-buffer pixels
in vec4 glyph;          // the glyph's box: lower left and size, window pixels
in vec2 atlas_origin;   // the atlas texel at the box's lower left
flat out ivec4 box;
flat out ivec2 origin;
void main() {
  box = ivec4(glyph);
  origin = ivec2(atlas_origin);
  gl_Position = vec4(corner / buffer_size * 2.0 - 1.0, 0.0, 1.0);
}`;
  const textFragmentShader = `#version 300 es
precision highp float;
precision highp usampler2D;
uniform usampler2D atlas;
uniform vec3 text_colour;
uniform ivec2 scale;    // drawing-buffer pixels per window pixel: x / y
flat in ivec4 box;
flat in ivec2 origin;
out vec4 fragment;
void main() {
  ivec2 pixel = ivec2(gl_FragCoord.xy);
  ivec2 inside = (2 * pixel + 1) * scale.y / (2 * scale.x) - box.xy;
  if (any(lessThan(inside, ivec2(0))) || any(greaterThanEqual(inside, box.zw))) discard;
  if (texelFetch(atlas, origin + inside, 0).r == 0u) discard;
  fragment = vec4(text_colour, 1.0);
}`;

  // What is drawn over the scene: flat triangles at window pixels, each
  // vertex with its colour and opacity.
  const overlayVertexShader = `#version 300 es
precision highp float;
uniform vec2 window_size;
in vec2 corner;  // window pixels
in vec4 tint;
out vec4 colour;
void main() {
  colour = tint;
  gl_Position = vec4(corner / window_size * 2.0 - 1.0, 0.0, 1.0);
}`;
  const overlayFragmentShader = `#version 300 es
precision highp float;
in vec4 colour;
out vec4 fragment;
void main() { fragment = colour; }`;

  function compile(gl, type, source) {
    const shader = gl.createShader(type);
    gl.shaderSource(shader, source);
    gl.compileShader(shader);
    return shader;
  }

  // A program's compilation and link begun: the driver may go on with them
  // while the page does other work, until finishProgram asks for them.
  function startProgram(gl, vertexSource, fragmentSource, attributes) {
    const p = gl.createProgram();
    const shaders = [compile(gl, gl.VERTEX_SHADER, vertexSource),
                     compile(gl, gl.FRAGMENT_SHADER, fragmentSource)];
    for (const shader of shaders) gl.attachShader(p, shader);
    attributes.forEach((name, i) => gl.bindAttribLocation(p, i, name));
    gl.linkProgram(p);
    return { gl, program: p, shaders };
  }

  // A begun program's uniforms, by name: the first question put to it,
  // which waits for its link.
  function finishProgram({ gl, program: p }) {
    const uniforms = {};
    const count = gl.getProgramParameter(p, gl.ACTIVE_UNIFORMS);
    for (let i = 0; i < count; ++i) {
      const name = gl.getActiveUniform(p, i).name;
      uniforms[name] = gl.getUniformLocation(p, name);
    }
    return { program: p, uniforms };
  }

  // Why a begun program failed to compile or link, or "" if it did not.
  function programProblem({ gl, program: p, shaders }) {
    if (gl.getProgramParameter(p, gl.LINK_STATUS)) return "";
    for (const shader of shaders) {
      if (!gl.getShaderParameter(shader, gl.COMPILE_STATUS)) {
        return "shader: " + gl.getShaderInfoLog(shader);
      }
    }
    return "program: " + gl.getProgramInfoLog(p);
  }

  // The renderer's WebGL 2 context on `canvas`, with its programs begun;
  // null where the browser offers no WebGL 2.
  function startContext(canvas) {
    const gl = canvas.getContext("webgl2", contextAttributes);
    if (!gl) return null;
    return {
      gl,
      scene: startProgram(gl, sceneVertexShader, sceneFragmentShader,
                          ["position", "normal"]),
      text: startProgram(gl, textVertexShader, textFragmentShader,
                         ["corner", "glyph", "atlas_origin"]),
      overlay: startProgram(gl, overlayVertexShader, overlayFragmentShader,
                            ["corner", "tint"]),
    };
  }

  // Drawing-buffer pixels per window pixel of the text and of what is drawn
  // over the scene, for a drawing buffer of `width` by `height`: 1 up to
  // the desktop's window, and beyond it more than the canvas grows, as far
  // as the intro's widest line (623 pixels from the left edge) still fits:
  // the shorter side over 640, in sixteenths (a fraction that a double
  // holds exactly).
  const windowSize = 750;
  const scaleParts = 16;
  function textScale(width, height) {
    const side = Math.min(width, height);
    return side <= windowSize ? 1 : Math.floor(side * scaleParts / 640) / scaleParts;
  }

  // The window, in window pixels, that a drawing buffer of `width` by
  // `height` shows magnified by its text scale.
  function windowOf(width, height) {
    const scale = textScale(width, height);
    return { width: Math.round(width / scale), height: Math.round(height / scale) };
  }

  // The glyph atlas: the glyphs of both fonts side by side in shelves at
  // most atlasWidth texels wide (WebGL 2 promises textures 2048 wide, and
  // the two fonts together are wider), one byte per pixel (0 unlit).
  const atlasWidth = 1024;
  function buildAtlas(glyphFonts) {
    const fonts = {};
    let x = 0;
    let shelf = 0;        // bottom row of the shelf being filled
    let shelfHeight = 1;
    for (const [name, glyphs] of Object.entries(glyphFonts)) {
      fonts[name] = glyphs.map(([advance, left, bottom, w, h, rows]) => {
        if (x + w > atlasWidth) {
          shelf += shelfHeight;
          shelfHeight = 1;
          x = 0;
        }
        const glyph = { advance, left, bottom, width: w, height: h,
                        rows: rows === "" ? [] : rows.split(" "), x, y: shelf };
        x += w;
        shelfHeight = Math.max(shelfHeight, h);
        return glyph;
      });
    }
    const width = atlasWidth;
    const height = shelf + shelfHeight;
    const pixels = new Uint8Array(width * height);
    for (const glyphs of Object.values(fonts)) {
      for (const g of glyphs) {
        g.rows.forEach((row, y) => {
          for (let x = 0; x < g.width; ++x) {
            const digit = parseInt(row[x >> 2], 16);
            if (digit & (8 >> (x & 3))) pixels[(g.y + y) * width + g.x + x] = 1;
          }
        });
      }
    }
    return { fonts, width, height, pixels };
  }

  // The drawing buffer as the desktop's window has it: no alpha, no
  // antialiasing, a depth buffer, and kept between frames.
  const contextAttributes = {
    alpha: false, antialias: false, depth: true, stencil: false,
    premultipliedAlpha: false, preserveDrawingBuffer: true,
  };

  // The overlay's vertices, six floats each (window pixels, colour and
  // opacity), written into `d` from `n`; each returns where it ended. The
  // trail alone may hold thousands of segments: no array or closure is
  // made per vertex.
  function putVertex(d, n, x, y, c, a) {
    d[n] = x;
    d[n + 1] = y;
    d[n + 2] = c[0];
    d[n + 3] = c[1];
    d[n + 4] = c[2];
    d[n + 5] = a;
    return n + 6;
  }
  // The rectangle from (x0, y0) to (x1, y1) as the triangles of its
  // corners (0, 1, 2) and (0, 2, 3), counterclockwise from (x0, y0).
  function putQuad(d, n, x0, y0, x1, y1, c) {
    const a = c[3];
    n = putVertex(d, n, x0, y0, c, a);
    n = putVertex(d, n, x1, y0, c, a);
    n = putVertex(d, n, x1, y1, c, a);
    n = putVertex(d, n, x0, y0, c, a);
    n = putVertex(d, n, x1, y1, c, a);
    return putVertex(d, n, x0, y1, c, a);
  }
  // A segment `w` wide as two triangles, opaque; none if it has no length.
  function putSegment(d, n, x0, y0, x1, y1, w, c) {
    const length = Math.hypot(x1 - x0, y1 - y0);
    if (length === 0) return n;
    const nx = -(y1 - y0) / length * w / 2;
    const ny = (x1 - x0) / length * w / 2;
    n = putVertex(d, n, x0 + nx, y0 + ny, c, 1);
    n = putVertex(d, n, x1 + nx, y1 + ny, c, 1);
    n = putVertex(d, n, x1 - nx, y1 - ny, c, 1);
    n = putVertex(d, n, x0 + nx, y0 + ny, c, 1);
    n = putVertex(d, n, x1 - nx, y1 - ny, c, 1);
    return putVertex(d, n, x0 - nx, y0 - ny, c, 1);
  }

  class Renderer {
    // `started`: what startContext(canvas) gave, or nothing to start now.
    constructor(canvas, core, glyphFonts, started = startContext(canvas)) {
      if (!started) throw new Error("this browser offers no WebGL 2");
      const gl = started.gl;
      this.gl = gl;
      this.canvas = canvas;
      this.core = core;
      // The driver compiles and links the programs while the page goes on:
      // nothing asks for them until the first frame draws with them (their
      // uniforms), and their link status waits until that frame is shown
      // (problem()).
      this.started = started;
      this.programs = null;
      this.setUpFloor();
      this.meshes = { solid: null, wire: null };  // with their radius
      this.setUpText(glyphFonts);
    }

    // The programs' uniforms, asked for once, at the first frame.
    ready() {
      if (this.programs === null) {
        const { scene, text } = this.started;
        this.programs = { scene: finishProgram(scene), text: finishProgram(text) };
      }
      return this.programs;
    }

    // Why the programs could not be built, "" if they were: asked once the
    // first frame is on the screen, when the answer no longer waits.
    problem() {
      const { scene, text } = this.started;
      return programProblem(scene) || programProblem(text);
    }

    setUpFloor() {
      const gl = this.gl;
      const s = this.core.scene();
      this.floorMaterial = s.floor_material;
      this.ballMaterial = s.ball_material;
      this.textColour = Array.from(s.text_colour, (c) => c / 255);
      // Each quad as the triangles (1, 2, 4) and (2, 3, 4) of its corners,
      // the split that the desktop's pipeline makes: colours are
      // interpolated within each triangle, so the diagonal shows.
      const data = [];
      for (const quad of s.floor_quads) {
        for (const k of [0, 1, 3, 1, 2, 3]) {
          data.push(...quad.corners[k], ...quad.normal);
        }
      }
      this.floor = gl.createVertexArray();
      gl.bindVertexArray(this.floor);
      const buffer = gl.createBuffer();
      gl.bindBuffer(gl.ARRAY_BUFFER, buffer);
      gl.bufferData(gl.ARRAY_BUFFER, new Float32Array(data), gl.STATIC_DRAW);
      gl.enableVertexAttribArray(0);
      gl.vertexAttribPointer(0, 3, gl.FLOAT, false, 24, 0);
      gl.enableVertexAttribArray(1);
      gl.vertexAttribPointer(1, 3, gl.FLOAT, false, 24, 12);
      this.floorVertexCount = data.length / 6;
      gl.bindVertexArray(null);
    }

    // The sphere meshes ("solid" or "wire") of a radius, made by the core;
    // built again only when the radius changes.
    // `slot` keeps another mesh of another radius (the ghost's, the real
    // ball's).
    mesh(kind, radius, slot = kind) {
      const cached = this.meshes[slot];
      if (cached && cached.radius === radius) return cached;
      const gl = this.gl;
      if (cached) {
        gl.deleteVertexArray(cached.vao);
        cached.buffers.forEach((b) => gl.deleteBuffer(b));
      }
      const m = this.core.sphere(kind, radius);
      const vao = gl.createVertexArray();
      gl.bindVertexArray(vao);
      const buffers = [];
      const attribute = (location, data) => {
        const b = gl.createBuffer();
        buffers.push(b);
        gl.bindBuffer(gl.ARRAY_BUFFER, b);
        gl.bufferData(gl.ARRAY_BUFFER, data, gl.STATIC_DRAW);
        gl.enableVertexAttribArray(location);
        gl.vertexAttribPointer(location, 3, gl.FLOAT, false, 0, 0);
      };
      attribute(0, m.positions);
      attribute(1, m.normals);
      // The strips and loops one after another in one index buffer; the
      // break index restarts a primitive (always on in WebGL 2).
      const indices = new Uint16Array(m.triangleStrips.length +
                                      m.lineStrips.length + m.lineLoops.length);
      indices.set(m.triangleStrips, 0);
      indices.set(m.lineStrips, m.triangleStrips.length);
      indices.set(m.lineLoops, m.triangleStrips.length + m.lineStrips.length);
      const ib = gl.createBuffer();
      buffers.push(ib);
      gl.bindBuffer(gl.ELEMENT_ARRAY_BUFFER, ib);
      gl.bufferData(gl.ELEMENT_ARRAY_BUFFER, indices, gl.STATIC_DRAW);
      gl.bindVertexArray(null);
      const mesh = {
        radius, vao, buffers,
        triangleStrips: [0, m.triangleStrips.length],
        lineStrips: [m.triangleStrips.length, m.lineStrips.length],
        lineLoops: [m.triangleStrips.length + m.lineStrips.length,
                    m.lineLoops.length],
      };
      this.meshes[slot] = mesh;
      return mesh;
    }

    setUpText(glyphFonts) {
      const gl = this.gl;
      const atlas = buildAtlas(glyphFonts);
      const kinds = this.core.enums.font_kind;
      this.fonts = { [kinds.helvetica_18]: atlas.fonts.helvetica18,
                     [kinds.fixed_8_by_13]: atlas.fonts.fixed8x13 };
      this.atlas = gl.createTexture();
      gl.bindTexture(gl.TEXTURE_2D, this.atlas);
      gl.pixelStorei(gl.UNPACK_ALIGNMENT, 1);
      gl.texImage2D(gl.TEXTURE_2D, 0, gl.R8UI, atlas.width, atlas.height, 0,
                    gl.RED_INTEGER, gl.UNSIGNED_BYTE, atlas.pixels);
      gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MIN_FILTER, gl.NEAREST);
      gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MAG_FILTER, gl.NEAREST);
      gl.bindTexture(gl.TEXTURE_2D, null);
      this.textVao = gl.createVertexArray();
      this.textBuffer = gl.createBuffer();
      gl.bindVertexArray(this.textVao);
      gl.bindBuffer(gl.ARRAY_BUFFER, this.textBuffer);
      gl.enableVertexAttribArray(0);
      gl.vertexAttribPointer(0, 2, gl.FLOAT, false, 32, 0);
      gl.enableVertexAttribArray(1);
      gl.vertexAttribPointer(1, 4, gl.FLOAT, false, 32, 8);
      gl.enableVertexAttribArray(2);
      gl.vertexAttribPointer(2, 2, gl.FLOAT, false, 32, 24);
      gl.bindVertexArray(null);
      this.textData = new Float32Array(0);
    }

    // The rectangles of a frame's text runs, as the desktop's raster
    // position places bitmaps: a run starts at its (x, y) only if that
    // point lies inside the window, else the run draws nothing; each glyph's
    // bitmap goes at the raster position plus its offset, and the raster
    // position moves on by the glyph's advance; a newline goes `lineStep`
    // pixels lower.
    textRectangles(runs, width, height, lineStep) {
      const out = [];
      for (const run of runs) {
        const glyphs = this.fonts[run.font];
        let x = run.x;
        let y = run.y;
        let valid = x >= 0 && x <= width && y >= 0 && y <= height;
        for (const code of run.bytes) {
          if (code === 10) {
            y -= lineStep;
            x = run.x;
            valid = x >= 0 && x <= width && y >= 0 && y <= height;
            continue;
          }
          if (code === 0 || !valid) continue;
          const g = glyphs[code];
          if (g.width > 0) {
            out.push([x + g.left, y + g.bottom, g.width, g.height, g.x, g.y]);
          }
          x += g.advance;
        }
      }
      return out;
    }

    // A frame: the scene in its view, the ball, the ghost, the text (unless
    // `withText` is false), and what is drawn over them all.
    draw(frame, withText = true) {
      const gl = this.gl;
      const width = gl.drawingBufferWidth;
      const height = gl.drawingBufferHeight;
      const scale = textScale(width, height);
      gl.viewport(0, 0, width, height);
      gl.clearColor(0, 0, 0, 1);
      gl.clearDepth(1);
      gl.enable(gl.DEPTH_TEST);
      gl.depthFunc(gl.LESS);
      gl.depthMask(true);
      gl.disable(gl.BLEND);
      gl.disable(gl.CULL_FACE);
      gl.clear(gl.COLOR_BUFFER_BIT | gl.DEPTH_BUFFER_BIT);

      const scene = this.ready().scene;
      gl.useProgram(scene.program);
      const view = frame.view;
      gl.uniformMatrix4fv(scene.uniforms.projection, false, view.projection);
      gl.uniform4fv(scene.uniforms.light_position, view.light_position);

      // The floor, opaque, through the identity modelview (moved along with
      // the camera).
      const [fx, fy, fz] = view.floor_offset;
      gl.uniformMatrix4fv(scene.uniforms.modelview, false,
                          [1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, fx, fy, fz, 1]);
      gl.uniform4fv(scene.uniforms.material, this.floorMaterial);
      gl.bindVertexArray(this.floor);
      gl.drawArrays(gl.TRIANGLES, 0, this.floorVertexCount);

      // The ball: the far half first, then the near half over it.
      gl.enable(gl.BLEND);
      gl.blendFunc(gl.SRC_ALPHA, gl.ONE_MINUS_SRC_ALPHA);
      gl.enable(gl.CULL_FACE);
      gl.uniform4fv(scene.uniforms.material, this.ballMaterial);
      for (let pass = 0; pass < 2; ++pass) {
        gl.cullFace(pass === 0 ? gl.FRONT : gl.BACK);
        const { modelview, radius } = frame.passes[pass];
        gl.uniformMatrix4fv(scene.uniforms.modelview, false, modelview);
        const solid = this.mesh("solid", radius);
        gl.bindVertexArray(solid.vao);
        gl.drawElements(gl.TRIANGLE_STRIP, solid.triangleStrips[1],
                        gl.UNSIGNED_SHORT, solid.triangleStrips[0] * 2);
        const wire = this.mesh("wire", radius);
        gl.bindVertexArray(wire.vao);
        gl.drawElements(gl.LINE_STRIP, wire.lineStrips[1], gl.UNSIGNED_SHORT,
                        wire.lineStrips[0] * 2);
        gl.drawElements(gl.LINE_LOOP, wire.lineLoops[1], gl.UNSIGNED_SHORT,
                        wire.lineLoops[0] * 2);
      }
      gl.disable(gl.CULL_FACE);
      gl.disable(gl.BLEND);
      if (frame.ghost) this.drawGhost(frame.ghost, frame.ghostMaterial);
      if (frame.real) this.drawGhost(frame.real, frame.realMaterial, "real");

      if (withText) this.drawText(frame.text, width / scale, height / scale, frame.lineStep, scale);
      gl.bindVertexArray(null);
      if (frame.overlay) this.drawOverlay(frame.overlay, frame.lineStep, scale);
    }

    // The overlay over the frame just drawn: rectangles, the trail, the
    // lines and arrows, then the text, each in its colour; in window pixels,
    // `scale` drawing-buffer pixels each.
    drawOverlay(overlay, lineStep, scale) {
      const gl = this.gl;
      const width = gl.drawingBufferWidth / scale;
      const height = gl.drawingBufferHeight / scale;
      if (!this.overlayVao) {
        // Begun with the others, asked for at its first use.
        const problem = programProblem(this.started.overlay);
        if (problem !== "") throw new Error(problem);
        this.overlay = finishProgram(this.started.overlay);
        this.overlayVao = gl.createVertexArray();
        this.overlayBuffer = gl.createBuffer();
        gl.bindVertexArray(this.overlayVao);
        gl.bindBuffer(gl.ARRAY_BUFFER, this.overlayBuffer);
        gl.enableVertexAttribArray(0);
        gl.vertexAttribPointer(0, 2, gl.FLOAT, false, 24, 0);
        gl.enableVertexAttribArray(1);
        gl.vertexAttribPointer(1, 4, gl.FLOAT, false, 24, 8);
        gl.bindVertexArray(null);
      }
      // Six vertices of six floats for every rectangle and segment.
      const segments = overlay.lines.length + Math.max(0, overlay.trail.length / 2 - 1);
      const floats = 36 * (overlay.rects.length + segments);
      if (!this.overlayData || this.overlayData.length < floats) {
        this.overlayData = new Float32Array(floats);
      }
      const data = this.overlayData;
      let n = 0;
      for (const r of overlay.rects) {
        const [x, y] = r.corner;
        const [w, h] = r.size;
        n = putQuad(data, n, x, y, x + w, y + h, r.colour);
      }
      const t = overlay.trail;
      for (let i = 2; i + 1 < t.length; i += 2) {
        n = putSegment(data, n, t[i - 2], t[i - 1], t[i], t[i + 1], overlay.trail_width,
                       overlay.trail_colour);
      }
      for (const l of overlay.lines) {
        n = putSegment(data, n, l.from[0], l.from[1], l.to[0], l.to[1], l.width, l.colour);
      }
      gl.viewport(0, 0, gl.drawingBufferWidth, gl.drawingBufferHeight);
      gl.disable(gl.DEPTH_TEST);
      gl.disable(gl.CULL_FACE);
      if (n > 0) {
        gl.enable(gl.BLEND);
        gl.blendFunc(gl.SRC_ALPHA, gl.ONE_MINUS_SRC_ALPHA);
        gl.useProgram(this.overlay.program);
        gl.uniform2f(this.overlay.uniforms.window_size, width, height);
        gl.bindVertexArray(this.overlayVao);
        gl.bindBuffer(gl.ARRAY_BUFFER, this.overlayBuffer);
        gl.bufferData(gl.ARRAY_BUFFER, data.subarray(0, n), gl.DYNAMIC_DRAW);
        gl.drawArrays(gl.TRIANGLES, 0, n / 6);
        gl.disable(gl.BLEND);
      }
      for (const text of overlay.texts) {
        this.drawText([text], width, height, lineStep, scale, text.colour);
      }
      gl.enable(gl.DEPTH_TEST);
      gl.bindVertexArray(null);
    }

    // The pinned run's ghost: the solid ball at its own pose, translucent
    // and of another colour, over the scene (the ball included); no wire.
    // The real ball beside is drawn the same way, its mesh in its own slot.
    drawGhost(pose, material, slot = "ghost") {
      const gl = this.gl;
      const scene = this.ready().scene;
      gl.disable(gl.DEPTH_TEST);
      gl.enable(gl.BLEND);
      gl.blendFunc(gl.SRC_ALPHA, gl.ONE_MINUS_SRC_ALPHA);
      gl.enable(gl.CULL_FACE);
      gl.cullFace(gl.BACK);
      gl.depthMask(false);
      gl.uniform4fv(scene.uniforms.material, material);
      gl.uniformMatrix4fv(scene.uniforms.modelview, false, pose.modelview);
      const solid = this.mesh("solid", pose.radius, slot);
      gl.bindVertexArray(solid.vao);
      gl.drawElements(gl.TRIANGLE_STRIP, solid.triangleStrips[1],
                      gl.UNSIGNED_SHORT, solid.triangleStrips[0] * 2);
      gl.depthMask(true);
      gl.enable(gl.DEPTH_TEST);
      gl.disable(gl.CULL_FACE);
      gl.disable(gl.BLEND);
    }

    // Text runs in a window of `width` by `height` window pixels, `scale`
    // drawing-buffer pixels each.
    drawText(runs, width, height, lineStep, scale, colour = this.textColour) {
      const gl = this.gl;
      const rectangles = this.textRectangles(runs, width, height, lineStep);
      if (rectangles.length === 0) return;
      const floats = rectangles.length * 6 * 8;
      if (this.textData.length < floats) this.textData = new Float32Array(floats);
      const d = this.textData;
      let i = 0;
      for (const [x, y, w, h, atlasX, atlasY] of rectangles) {
        // Every drawing-buffer pixel whose centre lies in the glyph's box.
        const x0 = Math.floor(x * scale), x1 = Math.ceil((x + w) * scale);
        const y0 = Math.floor(y * scale), y1 = Math.ceil((y + h) * scale);
        for (const [cx, cy] of [[x0, y0], [x1, y0], [x1, y1], [x0, y0], [x1, y1], [x0, y1]]) {
          d[i++] = cx; d[i++] = cy;
          d[i++] = x; d[i++] = y; d[i++] = w; d[i++] = h;
          d[i++] = atlasX; d[i++] = atlasY;
        }
      }
      gl.disable(gl.DEPTH_TEST);
      const text = this.ready().text;
      gl.useProgram(text.program);
      gl.uniform2f(text.uniforms.buffer_size, gl.drawingBufferWidth, gl.drawingBufferHeight);
      gl.uniform3fv(text.uniforms.text_colour, colour);
      gl.uniform2i(text.uniforms.scale, scale * scaleParts, scaleParts);
      gl.activeTexture(gl.TEXTURE0);
      gl.bindTexture(gl.TEXTURE_2D, this.atlas);
      gl.uniform1i(text.uniforms.atlas, 0);
      gl.bindVertexArray(this.textVao);
      gl.bindBuffer(gl.ARRAY_BUFFER, this.textBuffer);
      gl.bufferData(gl.ARRAY_BUFFER, d.subarray(0, i), gl.DYNAMIC_DRAW);
      gl.drawArrays(gl.TRIANGLES, 0, i / 8);
      gl.enable(gl.DEPTH_TEST);
    }
  }

export { Renderer, buildAtlas, startContext, textScale, windowOf };
