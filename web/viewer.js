// The map viewer: parses a .osu file with the package (js/) in the browser and draws its timeline
// and playfield. Serve the repository's root with any static file server and open /web/.
import { init } from '../js/src/index.js';

const $ = (id) => document.getElementById(id);
const timeline = $('timeline');
const playfield = $('playfield');
const PLAYFIELD = { width: 512, height: 384, left: 64, top: 48 };
const DEFAULT_COLOURS = [0xff8000, 0x00ca00, 0x127cff, 0xf24060];
const BACKGROUND = '#000000';

const state = { tarn: null, map: null, objects: [], duration: 1, time: 0, playing: false, startedAt: 0 };

function showError(message) {
  const box = $('error');
  box.textContent = message;
  box.hidden = false;
}

function clearError() {
  $('error').hidden = true;
}

const toCanvas = (x, y) => [PLAYFIELD.left + x, PLAYFIELD.top + y];

function formatTime(ms) {
  const sign = ms < 0 ? '-' : '';
  const t = Math.abs(ms);
  const minutes = Math.floor(t / 60000);
  const seconds = ((t % 60000) / 1000).toFixed(3).padStart(6, '0');
  return `${sign}${minutes}:${seconds}`;
}

function rgb(colour, alpha = 1) {
  return `rgba(${(colour >> 16) & 255},${(colour >> 8) & 255},${colour & 255},${alpha})`;
}

// ---- The path of a slider -----------------------------------------------------------------

// For a slider without a usable path: the head and the control points as one polyline, cut (or
// extended along its last segment) to the slider's length, with the running length at each
// vertex.
function sliderPath(head, points, length) {
  const all = [head, ...points].filter((p, i, a) => i === 0 || p[0] !== a[i - 1][0] || p[1] !== a[i - 1][1]);
  const out = [all[0]];
  const lengths = [0];
  let travelled = 0;
  for (let i = 1; i < all.length; ++i) {
    const [ax, ay] = all[i - 1];
    const [bx, by] = all[i];
    const step = Math.hypot(bx - ax, by - ay);
    if (travelled + step >= length || i === all.length - 1) {
      const f = step === 0 ? 0 : Math.max(0, length - travelled) / step;
      out.push([ax + (bx - ax) * f, ay + (by - ay) * f]);
      lengths.push(length);
      return { points: out, lengths };
    }
    travelled += step;
    out.push(all[i]);
    lengths.push(travelled);
  }
  return { points: out, lengths };
}

// The point at distance d along a path.
function pointAt(path, d) {
  const { points, lengths } = path;
  if (points.length === 1) return points[0];
  let i = 1;
  while (i < lengths.length - 1 && lengths[i] < d) ++i;
  const span = lengths[i] - lengths[i - 1];
  const f = span === 0 ? 0 : Math.min(1, Math.max(0, (d - lengths[i - 1]) / span));
  return [points[i - 1][0] + (points[i][0] - points[i - 1][0]) * f,
    points[i - 1][1] + (points[i][1] - points[i - 1][1]) * f];
}

// ---- The map as drawable objects ----------------------------------------------------------

function prepare(map) {
  const d = map.derived;
  const colours = map.comboColours.count > 0 ? Array.from(map.comboColours.value) : DEFAULT_COLOURS;
  const objects = [];
  let end = 0;
  for (let i = 0; i < map.hitObjects.count; ++i) {
    const o = map.objectAt(i);
    const colourIndex = d.comboColourIndex[i];
    const object = {
      kind: o.kind, x: o.x, y: o.y, time: o.time, comboNumber: d.comboNumber[i],
      colour: colours[((colourIndex % colours.length) + colours.length) % colours.length],
      endTime: Number.isFinite(d.endTime[i]) ? d.endTime[i] : o.time,
    };
    if (o.slider) {
      object.slides = Math.max(1, o.slider.slides);
      object.slideDuration = Number.isFinite(d.slideDuration[i]) ? d.slideDuration[i] : 0;
      // The path and events the package computes (curves evaluated and fitted to the length);
      // a slider whose path is unusable is drawn along its control points.
      const g = map.geometryAt(i);
      if (g.path.length > 0) {
        object.path = { points: g.path.map(([x, y]) => [x, y]), lengths: g.path.map((p) => p[2]) };
      } else {
        object.path = sliderPath([o.x, o.y], o.slider.points, o.slider.length > 0 ? o.slider.length : 1);
      }
      object.ticks = g.events.filter((e) => e.kind === 'Tick' && e.span === 0).map((e) => [e.x, e.y]);
    }
    objects.push(object);
    end = Math.max(end, object.endTime);
  }
  for (let i = 0; i < map.breaks.count; ++i) end = Math.max(end, map.breaks.endTime[i]);
  for (let i = 0; i < map.timingPoints.count; ++i) {
    if (Number.isFinite(map.timingPoints.time[i])) end = Math.max(end, map.timingPoints.time[i]);
  }
  return { objects, duration: Math.max(end + 1000, 1000) };
}

// ---- Drawing ----------------------------------------------------------------------------------

function drawTimeline() {
  const ctx = timeline.getContext('2d');
  const { width, height } = timeline;
  ctx.fillStyle = '#1d2029';
  ctx.fillRect(0, 0, width, height);
  const map = state.map;
  if (map === null) return;
  const x = (t) => (t / state.duration) * width;
  // Breaks and kiai sections behind the density.
  ctx.fillStyle = 'rgba(120,140,170,0.35)';
  for (let i = 0; i < map.breaks.count; ++i) {
    ctx.fillRect(x(map.breaks.startTime[i]), 0, x(map.breaks.endTime[i]) - x(map.breaks.startTime[i]), height);
  }
  const tp = map.timingPoints;
  const order = Array.from({ length: tp.count }, (_, i) => i).sort((a, b) => tp.time[a] - tp.time[b] || a - b);
  ctx.fillStyle = 'rgba(255,200,40,0.25)';
  order.forEach((p, k) => {
    if (tp.effects[p] & 1) {
      const until = k + 1 < order.length ? tp.time[order[k + 1]] : state.duration;
      ctx.fillRect(x(tp.time[p]), 0, x(until) - x(tp.time[p]), height);
    }
  });
  // Object density: objects per bin.
  const bins = new Array(200).fill(0);
  for (const o of state.objects) bins[Math.min(199, Math.max(0, Math.floor((o.time / state.duration) * 200)))] += 1;
  const most = Math.max(1, ...bins);
  ctx.fillStyle = '#6cb6ff';
  const binWidth = width / bins.length;
  bins.forEach((n, b) => {
    const h = (n / most) * (height - 20);
    ctx.fillRect(b * binWidth, height - h, Math.max(1, binWidth - 1), h);
  });
  // Timing points: red for uninherited, green for inherited.
  for (let p = 0; p < tp.count; ++p) {
    ctx.fillStyle = tp.uninherited[p] ? '#ff4d4d' : '#3ecf5a';
    ctx.fillRect(x(tp.time[p]), 0, 2, 14);
  }
  ctx.fillStyle = '#ffffff';
  ctx.fillRect(x(state.time) - 1, 0, 2, height);
}

function approachPreempt(ar) {
  return ar < 5 ? 1200 + (600 * (5 - ar)) / 5 : 1200 - (750 * (ar - 5)) / 5;
}

function drawCircle(ctx, x, y, radius, colour, alpha, label) {
  const [cx, cy] = toCanvas(x, y);
  ctx.beginPath();
  ctx.arc(cx, cy, radius, 0, 2 * Math.PI);
  ctx.fillStyle = rgb(colour, 0.9 * alpha);
  ctx.fill();
  ctx.lineWidth = 3;
  ctx.strokeStyle = `rgba(255,255,255,${alpha})`;
  ctx.stroke();
  if (label !== undefined) {
    ctx.fillStyle = `rgba(255,255,255,${alpha})`;
    ctx.font = `bold ${Math.round(radius * 0.9)}px system-ui, sans-serif`;
    ctx.textAlign = 'center';
    ctx.textBaseline = 'middle';
    ctx.fillText(String(label), cx, cy + 1);
  }
}

function drawArrow(ctx, from, to, radius, alpha) {
  const [fx, fy] = toCanvas(...from);
  const angle = Math.atan2(to[1] - from[1], to[0] - from[0]);
  ctx.save();
  ctx.translate(fx, fy);
  ctx.rotate(angle);
  ctx.strokeStyle = `rgba(255,255,255,${alpha})`;
  ctx.lineWidth = 3;
  ctx.beginPath();
  ctx.moveTo(radius * 0.35, -radius * 0.35);
  ctx.lineTo(-radius * 0.15, 0);
  ctx.lineTo(radius * 0.35, radius * 0.35);
  ctx.stroke();
  ctx.restore();
}

function drawSlider(ctx, o, t, radius, alpha) {
  const path = o.path;
  ctx.lineJoin = 'round';
  ctx.lineCap = 'round';
  const trace = () => {
    ctx.beginPath();
    path.points.forEach(([x, y], i) => (i === 0 ? ctx.moveTo(...toCanvas(x, y)) : ctx.lineTo(...toCanvas(x, y))));
  };
  trace();
  ctx.strokeStyle = `rgba(255,255,255,${alpha})`;
  ctx.lineWidth = radius * 2;
  ctx.stroke();
  trace();
  ctx.strokeStyle = rgb(o.colour, alpha);
  ctx.lineWidth = radius * 2 - 6;
  ctx.stroke();
  ctx.fillStyle = `rgba(255,255,255,${alpha})`;
  for (const [x, y] of o.ticks) {
    const [cx, cy] = toCanvas(x, y);
    ctx.beginPath();
    ctx.arc(cx, cy, Math.max(2, radius * 0.12), 0, 2 * Math.PI);
    ctx.fill();
  }
  const last = path.points.length - 1;
  const tail = path.points[last];
  if (o.slides > 1) drawArrow(ctx, tail, path.points[Math.max(0, last - 1)], radius, alpha);
  if (o.slides > 2) drawArrow(ctx, path.points[0], path.points[1] ?? path.points[0], radius, alpha);
  drawCircle(ctx, path.points[0][0], path.points[0][1], radius, o.colour, alpha, o.comboNumber);
  // The ball, while the slider runs.
  if (t >= o.time && t <= o.endTime && o.slideDuration > 0) {
    const progress = (t - o.time) / o.slideDuration;
    const slide = Math.min(o.slides - 1, Math.floor(progress));
    const f = progress - slide;
    const length = path.lengths[path.lengths.length - 1];
    const [bx, by] = toCanvas(...pointAt(path, (slide % 2 === 0 ? f : 1 - f) * length));
    ctx.beginPath();
    ctx.arc(bx, by, radius * 0.8, 0, 2 * Math.PI);
    ctx.strokeStyle = '#ffffff';
    ctx.lineWidth = 4;
    ctx.stroke();
  }
}

function drawSpinner(ctx, o, t, alpha) {
  const [cx, cy] = toCanvas(PLAYFIELD.width / 2, PLAYFIELD.height / 2);
  const span = Math.max(1, o.endTime - o.time);
  const left = Math.min(1, Math.max(0, 1 - (t - o.time) / span));
  ctx.strokeStyle = `rgba(255,255,255,${alpha})`;
  ctx.lineWidth = 4;
  ctx.beginPath();
  ctx.arc(cx, cy, 40 + 140 * left, 0, 2 * Math.PI);
  ctx.stroke();
  const angle = (t - o.time) / 120;
  ctx.beginPath();
  ctx.moveTo(cx, cy);
  ctx.lineTo(cx + 30 * Math.cos(angle), cy + 30 * Math.sin(angle));
  ctx.stroke();
}

function drawPlayfield() {
  const ctx = playfield.getContext('2d');
  ctx.fillStyle = BACKGROUND;
  ctx.fillRect(0, 0, playfield.width, playfield.height);
  ctx.strokeStyle = '#262a35';
  ctx.lineWidth = 1;
  ctx.strokeRect(PLAYFIELD.left, PLAYFIELD.top, PLAYFIELD.width, PLAYFIELD.height);
  const map = state.map;
  if (map === null) return;
  const t = state.time;
  const radius = Math.max(4, 54.4 - 4.48 * map.circleSize);
  const preempt = approachPreempt(map.approachRate);
  const fadeIn = preempt * 0.66;
  // Later objects lie beneath earlier ones: draw from the last visible one back.
  for (let i = state.objects.length - 1; i >= 0; --i) {
    const o = state.objects[i];
    if (t < o.time - preempt || t > o.endTime + 200) continue;
    const alpha = t < o.time - preempt + fadeIn ? (t - (o.time - preempt)) / fadeIn
      : t > o.endTime ? 1 - (t - o.endTime) / 200 : 1;
    if (o.kind === 'spinner') {
      drawSpinner(ctx, o, t, alpha);
    } else if (o.kind === 'slider') {
      drawSlider(ctx, o, t, radius, alpha);
    } else {
      drawCircle(ctx, o.x, o.y, radius, o.colour, alpha, o.comboNumber);
    }
    // The approach circle, before the object's time.
    if (o.kind !== 'spinner' && t < o.time) {
      const [cx, cy] = toCanvas(o.x, o.y);
      ctx.beginPath();
      ctx.arc(cx, cy, radius * (1 + (2 * (o.time - t)) / preempt), 0, 2 * Math.PI);
      ctx.strokeStyle = rgb(o.colour, alpha);
      ctx.lineWidth = 2;
      ctx.stroke();
    }
  }
}

function draw() {
  drawTimeline();
  drawPlayfield();
  $('clock').textContent = formatTime(state.time);
  $('scrub').value = String(Math.round((state.time / state.duration) * 1000));
}

// ---- Loading ----------------------------------------------------------------------------------

function showMeta(map, name) {
  $('title').textContent = map.title || map.titleUnicode || name;
  $('subtitle').textContent = `${map.artist || map.artistUnicode || 'Unknown artist'} · [${map.version}] by ${map.creator || 'unknown'}`;
  const counts = { circle: 0, slider: 0, spinner: 0, hold: 0, none: 0 };
  for (const o of state.objects) counts[o.kind] += 1;
  const tp = map.timingPoints;
  let beat = NaN;
  for (let i = 0; i < tp.count; ++i) if (tp.uninherited[i]) { beat = tp.beatLength[i]; break; }
  const facts = {
    Objects: String(map.hitObjects.count),
    Kinds: Object.entries(counts).filter(([, n]) => n > 0).map(([k, n]) => `${n} ${k}${n === 1 ? '' : 's'}`).join(', ') || 'none',
    BPM: Number.isFinite(beat) && beat > 0 ? (60000 / beat).toFixed(1) : '–',
    Length: formatTime(state.objects.length ? state.objects[state.objects.length - 1].endTime : 0),
    'CS / AR / OD / HP': [map.circleSize, map.approachRate, map.overallDifficulty, map.hpDrainRate]
      .map((v) => Number(v.toFixed(2))).join(' / '),
    'Timing points': String(tp.count),
    Breaks: String(map.breaks.count),
    Format: `v${map.formatVersion}`,
    'Lines rejected': String(map.errorCount),
  };
  const dl = $('facts');
  dl.replaceChildren();
  for (const [k, v] of Object.entries(facts)) {
    const dt = document.createElement('dt');
    dt.textContent = k;
    const dd = document.createElement('dd');
    dd.textContent = v;
    if (k === 'Objects') dd.id = 'object-count';
    dl.append(dt, dd);
  }
}

function openMap(bytes, name) {
  let map;
  try {
    map = state.tarn.parse(bytes, { derived: true, geometry: true });
  } catch (e) {
    showError(`Cannot read ${name}: ${e.message}`);
    return false;
  }
  if (!map.looksLikeBeatmap) {
    showError(`${name} does not look like a .osu beatmap (no "osu file format" line and no section header).`);
    return false;
  }
  clearError();
  setPlaying(false);
  state.map = map;
  ({ objects: state.objects, duration: state.duration } = prepare(map));
  state.time = state.objects.length ? state.objects[0].time - 500 : 0;
  showMeta(map, name);
  draw();
  return true;
}

async function openFile(file) {
  try {
    openMap(new Uint8Array(await file.arrayBuffer()), file.name);
  } catch (e) {
    showError(`Cannot read ${file.name}: ${e.message}`);
  }
}

// ---- Playback and input ----------------------------------------------------------------------

function setPlaying(playing) {
  state.playing = playing && state.map !== null;
  $('play').textContent = state.playing ? 'Pause' : 'Play';
  if (state.playing) {
    state.startedAt = performance.now() - state.time;
    requestAnimationFrame(tick);
  }
}

function tick(now) {
  if (!state.playing) return;
  state.time = now - state.startedAt;
  if (state.time >= state.duration) {
    state.time = state.duration;
    setPlaying(false);
  }
  draw();
  if (state.playing) requestAnimationFrame(tick);
}

function seek(time) {
  state.time = Math.min(Math.max(time, 0), state.duration);
  if (state.playing) state.startedAt = performance.now() - state.time;
  draw();
}

$('play').addEventListener('click', () => setPlaying(!state.playing));
$('scrub').addEventListener('input', (e) => seek((Number(e.target.value) / 1000) * state.duration));
let dragging = false;
const seekTimeline = (e) => {
  const box = timeline.getBoundingClientRect();
  seek(((e.clientX - box.left) / box.width) * state.duration);
};
timeline.addEventListener('pointerdown', (e) => { dragging = true; seekTimeline(e); });
window.addEventListener('pointermove', (e) => { if (dragging) seekTimeline(e); });
window.addEventListener('pointerup', () => { dragging = false; });
$('file').addEventListener('change', (e) => { if (e.target.files[0]) openFile(e.target.files[0]); });
window.addEventListener('dragover', (e) => { e.preventDefault(); $('drop').hidden = false; });
window.addEventListener('dragleave', (e) => { if (e.relatedTarget === null) $('drop').hidden = true; });
window.addEventListener('drop', (e) => {
  e.preventDefault();
  $('drop').hidden = true;
  const file = e.dataTransfer.files[0];
  if (file) openFile(file);
});
window.addEventListener('keydown', (e) => {
  if (e.code === 'Space' && e.target === document.body) { e.preventDefault(); setPlaying(!state.playing); }
});

// For tests and the console.
window.tarnViewer = {
  get map() { return state.map; },
  get time() { return state.time; },
  seek,
  toCanvas,
  openMap,
};

async function start() {
  try {
    state.tarn = await init();
    $('build').textContent = `engine: WebAssembly ${state.tarn.build === 'simd' ? 'SIMD' : 'byte-loop'} build`;
  } catch (e) {
    $('title').textContent = 'No engine';
    showError(`The WebAssembly engine did not load: ${e.message}. Build it with scripts/build-wasm.sh.`);
    return;
  }
  try {
    const response = await fetch('../examples/beatmaps/example.osu');
    if (!response.ok) throw new Error(`HTTP ${response.status}`);
    openMap(new Uint8Array(await response.arrayBuffer()), 'example.osu');
  } catch (e) {
    $('title').textContent = 'No map';
    showError(`The bundled example did not load (${e.message}): open a .osu file instead.`);
  }
  draw();
  document.body.dataset.ready = 'true';
}

start();
