#!/usr/bin/env node
// Makes the bundle any static host can serve: the page, the game built with
// and without threads (the page picks one), one data package both share (the
// game's data with its fonts cut to what it draws, also left in
// OUT_FOLDER/resource/ for the whole-game test to play from), the
// web app manifest and service worker, the licences, precompressed .gz and .br
// copies, and a .zip of it all.
//   node web/make-dist.js THREADED_BUILD UNTHREADED_BUILD OUT_FOLDER
// Every file but the page, the service worker and the licences is named after
// its contents, so a host may keep them forever and a new bundle replaces only
// what changed.
'use strict';
const crypto = require('crypto');
const { execFileSync } = require('child_process');
const fs = require('fs');
const path = require('path');
const zlib = require('zlib');

const root = path.resolve(__dirname, '..');
const [mtBuild, stBuild, outArg] = process.argv.slice(2);
if (!outArg) {
  console.error('usage: node web/make-dist.js THREADED_BUILD UNTHREADED_BUILD OUT_FOLDER');
  process.exit(2);
}
const out = path.resolve(outArg);
const bundle = path.join(out, 'pitapitabox');
const work = path.join(out, 'work');
const version = /project\(\S+\s+VERSION\s+([\d.]+)/.exec(fs.readFileSync(path.join(root, 'CMakeLists.txt'), 'utf8'))[1];
// Debian's own python: fontTools, PIL and emscripten's packager are installed for it.
const PYTHON = '/usr/bin/python3';

fs.rmSync(bundle, { recursive: true, force: true });
fs.mkdirSync(work, { recursive: true });
fs.mkdirSync(path.join(bundle, 'licences'), { recursive: true });

function hashOf(bytes) { return crypto.createHash('sha256').update(bytes).digest('hex').slice(0, 12); }

// Copies bytes into the bundle under a name that carries their hash.
function addHashed(stem, ext, bytes) {
  const name = `${stem}.${hashOf(bytes)}${ext}`;
  fs.writeFileSync(path.join(bundle, name), bytes);
  return name;
}

// The texts of every catalogue (po/*.po), source and translation, by the
// context that names the font drawing them.
function catalogueTexts() {
  const byFont = {};
  const dir = path.join(root, 'po');
  for (const file of fs.readdirSync(dir).filter((n) => n.endsWith('.po'))) {
    let field = null;
    const entry = { msgctxt: '', msgid: '', msgstr: '' };
    const finish = () => {
      const font = entry.msgctxt.split('|')[0];
      if (font) byFont[font] = (byFont[font] || '') + entry.msgid + entry.msgstr;
      entry.msgctxt = entry.msgid = entry.msgstr = '';
    };
    for (const line of fs.readFileSync(path.join(dir, file), 'utf8').split('\n')) {
      const m = /^(msgctxt|msgid|msgstr)\s+(".*")\s*$/.exec(line);
      if (m) {
        if (m[1] === 'msgctxt' || (m[1] === 'msgid' && field === 'msgstr')) finish();
        field = m[1];
        entry[field] += JSON.parse(m[2]);
      } else if (/^".*"\s*$/.test(line) && field) {
        entry[field] += JSON.parse(line.trim());
      } else if (!line.trim()) {
        if (field) finish();
        field = null;
      }
    }
    finish();
  }
  return byFont;
}
const catalogues = catalogueTexts();

// Every character the default font can be asked to draw: the literals the
// game passes to it, its catalogue texts, and printable ASCII for numbers.
function defaultFontText() {
  let text = catalogues['default font'] || '';
  for (let c = 0x20; c < 0x7f; ++c) text += String.fromCharCode(c);
  let calls = 0;
  for (const dir of ['app', 'play', 'screens', 'ranking']) {
    for (const file of fs.readdirSync(path.join(root, dir))) {
      if (!file.endsWith('.cpp')) continue;
      const source = fs.readFileSync(path.join(root, dir, file), 'utf8');
      for (const call of source.matchAll(/DrawDefaultTextF?\s*\(([^;]*)\)\s*;/g)) {
        ++calls;
        for (const literal of call[1].matchAll(/"((?:[^"\\]|\\.)*)"/g)) text += literal[1];
      }
    }
  }
  if (calls === 0) throw new Error('found no DrawDefaultText call: the font subset would miss the game\'s texts');
  return [...new Set(text)].join('');
}

// The default font's faces cut down to those characters by fontTools; the
// outlines and hinting of what is kept are the faces' own.
function subsetFace(file, text) {
  const target = path.join(work, path.basename(file));
  execFileSync(PYTHON, ['-m', 'fontTools.subset', file, `--text=${text}`, `--output-file=${target}`,
    '--layout-features=*', '--name-IDs=*', '--name-languages=*', '--notdef-outline'], { stdio: 'inherit' });
  return target;
}

// The game's own fonts cut to what the game draws with each (data/src/fonts/
// NAME.txt, which make-fonts.sh renders them from), printable ASCII for
// numbers and English texts, and for the body font, which draws the typed
// names, the whole common set; the JIS level-1 kanji the body font holds for
// texts to come stay out until a text needs them.
function cutResource() {
  const resource = path.join(out, 'resource', 'Resource');
  fs.rmSync(path.dirname(resource), { recursive: true, force: true });
  fs.cpSync(path.join(root, 'data/Resource'), resource, { recursive: true });
  const fonts = path.join(root, 'data/src/fonts');
  let ascii = '';
  for (let c = 0x20; c < 0x7f; ++c) ascii += String.fromCharCode(c);
  const tool = process.env.PITAPITA_ASSETS || path.join(root, 'build/pitapita-assets');
  for (const name of ['funwari-round', 'funwari-round_s120', 'funwari-round_s240', 'funwari-round_title']) {
    let chars = ascii + fs.readFileSync(path.join(fonts, `${name}.txt`), 'utf8') + (catalogues[name] || '');
    if (name === 'funwari-round') chars += fs.readFileSync(path.join(fonts, 'common.txt'), 'utf8');
    const list = path.join(work, `${name}.txt`);
    fs.writeFileSync(list, chars);
    const file = path.join(resource, 'Fonts', `${name}.dft`);
    execFileSync(tool, ['font-cut', file, file, '--chars', list], { stdio: ['ignore', 'ignore', 'inherit'] });
  }
  // The build's own check that every translation can be drawn, on the cut fonts.
  const mo = fs.readdirSync(locale).map((lang) => path.join(locale, lang, 'LC_MESSAGES', 'pitapitabox.mo'));
  execFileSync(PYTHON, [path.join(root, 'po/check_catalogues.py'), tool, path.dirname(resource),
    path.join(work, 'drawable.stamp'), ...mo], { stdio: 'inherit' });
  return resource;
}

const FACES = ['/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf', '/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf'];
const text = defaultFontText();
// The catalogues the threaded build compiled (both builds compile the same).
const locale = path.join(path.resolve(mtBuild), 'locale');
const packaged = [[cutResource(), '/game/Resource'], [path.join(root, 'data/rankingdata.txt'), '/game/rankingdata.txt'],
  [locale, '/game/locale']];
for (const face of FACES) packaged.push([subsetFace(face, text), face]);

// One data package for both builds, placed by its own loader script.
const dataFile = path.join(work, 'pitapita.data');
const loaderFile = path.join(work, 'pitapita-data.js');
execFileSync(PYTHON, ['/usr/share/emscripten/tools/file_packager.py', dataFile,
  '--preload', ...packaged.map(([from, to]) => `${from}@${to}`), `--js-output=${loaderFile}`], { stdio: 'inherit', cwd: work });
const data = fs.readFileSync(dataFile);
// The packager stamps a random id the game never reads: the data's hash makes the loader reproducible.
const loader = fs.readFileSync(loaderFile, 'utf8').replace(/"package_uuid":\s*"[^"]*"/, `"package_uuid":"${hashOf(data)}"`);

const files = {
  data: { loader: addHashed('pitapita-data', '.js', Buffer.from(loader)), package: addHashed('pitapita', '.data', data) },
  variants: {},
};
for (const [variant, build, parts] of [['mt', mtBuild, ['js', 'wasm', 'worker.js']], ['st', stBuild, ['js', 'wasm']]]) {
  const v = {};
  for (const part of parts) {
    const bytes = fs.readFileSync(path.join(build, `pitapita.${part}`));
    v[part] = addHashed(`pitapita-${variant}`, `.${part}`, bytes);
  }
  files.variants[variant] = v;
}
const sizes = {};
for (const name of [...Object.values(files.data), ...Object.values(files.variants).flatMap(Object.values)])
  sizes[name] = fs.statSync(path.join(bundle, name)).size;
files.sizes = sizes;

// The desktop icon at the two sizes installable pages need; the icon theme has no 192.
const desktopIcon = path.join(root, 'data/linux/icons/hicolor/512x512/apps/io.pitapitabox.PitaPitaBox.png');
const icon192 = path.join(work, 'icon-192.png');
execFileSync(PYTHON, ['-c', 'import sys; from PIL import Image; ' +
  'Image.open(sys.argv[1]).resize((192, 192), Image.LANCZOS).save(sys.argv[2], optimize=True)', desktopIcon, icon192]);
const icons = { 192: addHashed('icon-192', '.png', fs.readFileSync(icon192)), 512: addHashed('icon-512', '.png', fs.readFileSync(desktopIcon)) };
const THEME = '#ffb6d9';
const manifest = addHashed('manifest', '.webmanifest', Buffer.from(JSON.stringify({
  name: 'ぴたぴたボックス',
  short_name: 'ぴたぴた',
  lang: 'ja',
  start_url: './',
  scope: './',
  display: 'fullscreen',
  orientation: 'landscape',
  background_color: '#000000',
  theme_color: THEME,
  icons: [192, 512].map((n) => ({ src: icons[n], sizes: `${n}x${n}`, type: 'image/png', purpose: 'any' })),
}, null, 1) + '\n'));

// The page and the service worker keep their names (a host and the browser
// look for them there); what they refer to is named by contents, so the
// bundle's version is the hash of those names.
const cached = [manifest, icons[192], icons[512], ...Object.keys(sizes)];
const bundleVersion = hashOf(Buffer.from(cached.join('\n')));
const page = fs.readFileSync(path.join(root, 'web/index.html'), 'utf8')
  .replace(/@BUNDLE@/g, JSON.stringify({ version: bundleVersion, ...files }))
  .replace(/@MANIFEST@/g, manifest).replace(/@ICON192@/g, icons[192]).replace(/@THEME@/g, THEME);
fs.writeFileSync(path.join(bundle, 'index.html'), page);
const worker = fs.readFileSync(path.join(root, 'web/service-worker.js'), 'utf8')
  .replace(/@VERSION@/g, bundleVersion)
  .replace(/@SHELL@/g, JSON.stringify(['./', manifest, icons[192], icons[512]]))
  .replace(/@FILES@/g, JSON.stringify(cached));
fs.writeFileSync(path.join(bundle, 'service-worker.js'), worker);

// The game's own licence and those of the faces it carries (data/licences/):
// IPA Gothic's and DejaVu's for the default font, Apache-2.0 for Motoya L
// Maruberi, which the .dft files are rendered from.
fs.copyFileSync(path.join(root, 'LICENSE'), path.join(bundle, 'LICENSE'));
for (const text of ['IPA-Font-License-1.0.txt', 'DejaVu-Fonts-License.txt', 'Apache-2.0.txt'])
  fs.copyFileSync(path.join(root, 'data/licences', text), path.join(bundle, 'licences', text));

// Compressed copies beside every file a host would compress; PNG and MP3 are compressed already.
const COMPRESSIBLE = /\.(html|js|wasm|data|webmanifest)$/;
let raw = 0, brotli = 0;
for (const name of fs.readdirSync(bundle)) {
  if (!COMPRESSIBLE.test(name)) continue;
  const bytes = fs.readFileSync(path.join(bundle, name));
  const br = zlib.brotliCompressSync(bytes, { params: {
    [zlib.constants.BROTLI_PARAM_QUALITY]: bytes.length > 4e6 ? 9 : 11,
    [zlib.constants.BROTLI_PARAM_SIZE_HINT]: bytes.length } });
  fs.writeFileSync(path.join(bundle, name + '.br'), br);
  fs.writeFileSync(path.join(bundle, name + '.gz'), zlib.gzipSync(bytes, { level: 9 }));
  raw += bytes.length;
  brotli += br.length;
}

const zipName = `pitapitabox-${version}-web.zip`;
fs.rmSync(path.join(out, zipName), { force: true });
execFileSync('zip', ['-q', '-r', '-X', zipName, 'pitapitabox'], { cwd: out });
fs.rmSync(work, { recursive: true, force: true });
console.log(`bundle ${bundleVersion}: ${path.relative(root, bundle)}/ and ${path.relative(root, path.join(out, zipName))}` +
  ` (compressible files ${raw} bytes, ${brotli} with brotli)`);
