// Packs the browser build for serving: run by the build after linking shoreline.js (apps/web/CMakeLists.txt).
//   node apps/web/package.mjs SOURCE_FOLDER BUILD_FOLDER
//
// Into BUILD_FOLDER it writes the page (index.html, with the file list written in), the web app manifest and
// its icons, the file list the page loads by (shoreline-files.json: the version and each game file's size),
// the service worker with the
// version and its file list written in (sw.js), and beside every text and game file a gzip (.gz) and a
// brotli (.br) copy, which `scripts/web.sh serve` (tests/web/serve.mjs) sends to browsers that accept them.
// The version is a hash of everything the page loads, so any change makes a new one.
import { createHash } from 'node:crypto';
import { copyFileSync, mkdirSync, readFileSync, readdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { brotliCompressSync, constants, gzipSync } from 'node:zlib';

const [source, out] = process.argv.slice(2);
if (!source || !out) {
  console.error('usage: node package.mjs SOURCE_FOLDER BUILD_FOLDER');
  process.exit(2);
}

const game = ['shoreline.js', 'shoreline.wasm', 'shoreline.data'];
const shell = ['index.html', 'manifest.webmanifest'];
mkdirSync(join(out, 'icons'), { recursive: true });
for (const f of shell) copyFileSync(join(source, f), join(out, f));
const icons = readdirSync(join(source, 'icons')).filter((f) => f.endsWith('.png')).sort();
for (const f of icons) copyFileSync(join(source, 'icons', f), join(out, 'icons', f));

const hash = createHash('sha256');
const sizes = {};
for (const f of [...shell, ...icons.map((i) => 'icons/' + i), ...game]) {
  const bytes = readFileSync(join(out, f));
  hash.update(f).update(bytes);
  if (game.includes(f)) sizes[f] = bytes.length;
}
const version = hash.digest('hex').slice(0, 16);
writeFileSync(join(out, 'shoreline-files.json'), JSON.stringify({ version, files: sizes }, null, 1) + '\n');
// The page carries the list as well (the version is the hash of the page before it is written in), so that
// its downloads need no round trip first.
const page = readFileSync(join(out, 'index.html'), 'utf8');
if (!page.includes('/*@FILES@*/null')) {
  console.error('package.mjs: index.html has no /*@FILES@*/null to write the file list into');
  process.exit(1);
}
writeFileSync(join(out, 'index.html'), page.replace('/*@FILES@*/null', JSON.stringify({ version, files: sizes })));

const cached = ['./', ...shell, 'shoreline-files.json', ...icons.map((i) => 'icons/' + i),
                ...game.map((f) => `${f}?v=${version}`)];
const worker = readFileSync(join(source, 'sw.js'), 'utf8')
  .replace("'@VERSION@'", JSON.stringify(version))
  .replace('@FILES@', JSON.stringify(cached));
writeFileSync(join(out, 'sw.js'), worker);

for (const f of [...shell, 'shoreline-files.json', 'sw.js', ...game]) {
  const bytes = readFileSync(join(out, f));
  writeFileSync(join(out, f + '.gz'), gzipSync(bytes, { level: 9 }));
  writeFileSync(join(out, f + '.br'), brotliCompressSync(bytes, {
    params: {
      [constants.BROTLI_PARAM_QUALITY]: 11,
      [constants.BROTLI_PARAM_SIZE_HINT]: bytes.length,
      [constants.BROTLI_PARAM_MODE]: f.endsWith('.wasm') || f.endsWith('.data') ? constants.BROTLI_MODE_GENERIC
                                                                               : constants.BROTLI_MODE_TEXT,
    },
  }));
}
console.log(`package.mjs: version ${version}`);
