import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import { App } from './App';
import { engine } from './engine/engineBridge';
import { engineHandshake } from './engine/engineHandshake';
import './styles/app.css';
import './styles/script.css';

const container = document.getElementById('root');
if (container === null) {
  throw new Error('The page has no #root element');
}
createRoot(container).render(
  <StrictMode>
    <App />
  </StrictMode>,
);

// The first exchange with the engine through the bridge; the page's root records its outcome.
void engineHandshake(engine(), document.documentElement);
