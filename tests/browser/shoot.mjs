// Screenshots of pages of a served application: node shoot.mjs BASEURL OUTDIR page [page...]
// A page written page@390 is shot 390 pixels wide. VARERU_SHOOT_COOKIE=name=value sends a
// cookie with every page (a logged-in session).
import puppeteer from 'puppeteer-core';
const [base, out, ...pages] = process.argv.slice(2);
const browser = await puppeteer.launch({ executablePath: process.env.VARERU_CHROMIUM || '/usr/bin/chromium',
  args: ['--no-sandbox', '--disable-gpu'], headless: true });
for (const spec of pages) {
  const [url, width] = spec.split('@');
  const page = await browser.newPage();
  await page.setViewport({ width: Number(width || 1280), height: 800 });
  const cookie = process.env.VARERU_SHOOT_COOKIE;
  if (cookie) await page.setCookie({ name: cookie.split('=')[0], value: cookie.slice(cookie.indexOf('=') + 1), url: base });
  const errors = [];
  page.on('pageerror', e => errors.push(e.message));
  page.on('console', m => { if (m.type() === 'error') errors.push(m.text()); });
  await page.goto(base + url, { waitUntil: 'networkidle0' });
  const name = url.replace(/[^a-z0-9]+/gi, '_').slice(0, 60) + (width ? '_' + width : '') + '.png';
  await page.screenshot({ path: out + '/' + name, fullPage: true });
  console.log(name, errors.length ? 'ERRORS: ' + errors.join(' | ') : '');
  await page.close();
}
await browser.close();
